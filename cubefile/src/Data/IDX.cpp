#include <Data/IDX.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include <Platform/Error.hpp>

namespace Data::IDX {

namespace {

using Data::Binary::Bytes;

// The platform's input/output error for an operation on a path.
[[noreturn]] [[gnu::cold]] void ioError(const std::filesystem::path& path, const char* op, int err) {
  Platform::raise(path.string() + ": " + op + ": " + std::strerror(err), Platform::CallStack());
}

// An open file descriptor, closed when the handle dies or on close().
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const noexcept { return fd_; }
  void close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A file read a buffer at a time as the decoder asks; closed when a read
// reaches its end, or when the source dies (a decode that ends early).
class FileSource final : public Data::Binary::Source {
 public:
  explicit FileSource(const std::filesystem::path& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_.get() < 0) ioError(path, "openBinaryFile", errno);
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) ioError(path, "openBinaryFile", errno);
    // A folder opens for reading but can never be read: refuse it now, as
    // the open of anything unreadable fails now.
    if (S_ISDIR(st.st_mode)) ioError(path, "openBinaryFile", EISDIR);
    if (S_ISREG(st.st_mode)) size_ = st.st_size;
    // A large file is read in large pieces: a piece's elements then make a
    // result large enough for the decoder to convert on several threads.
    // The buffer is whole huge pages, so it takes few page faults.
    if (size_ >= Int{bigFile}) bufferSize_ = bigBuffer;
  }

  Bytes next() override {
    if (fd_.get() < 0) return {};
    if (!buffer_) buffer_ = newBuffer(bufferSize_);
    for (;;) {
      const ssize_t k = ::read(fd_.get(), buffer_.get(), bufferSize_);
      if (k > 0) {
        read_ += k;
        return Bytes(buffer_.get(), static_cast<std::size_t>(k));
      }
      if (k == 0) {
        close();
        return {};
      }
      if (errno != EINTR) {
        const int err = errno;
        fd_.close();
        ioError(path_, "hGetContents", err);
      }
    }
  }

  void close() noexcept {
    fd_.close();
    buffer_.reset();
  }

  // A regular file's size as it was at opening: the bytes it holds, whatever
  // its header claims.
  Int ahead(Int want) override { return std::max<Int>(0, std::min(want, size_ - read_)); }

 private:
  static constexpr std::size_t smallBuffer = std::size_t{1} << 18, bigBuffer = std::size_t{8} << 20,
                               bigFile = std::size_t{32} << 20, hugePage = std::size_t{1} << 21;
  struct Free {
    void operator()(unsigned char* p) const noexcept { std::free(p); }
  };
  using Buffer = std::unique_ptr<unsigned char, Free>;
  static Buffer newBuffer(std::size_t n) {
    const std::size_t align = n >= hugePage ? hugePage : 64;
    Buffer b(static_cast<unsigned char*>(std::aligned_alloc(align, n)));
    if (!b) throw std::bad_alloc();
    if (align == hugePage) ::madvise(b.get(), n, MADV_HUGEPAGE);
    return b;
  }

  std::filesystem::path path_;
  Fd fd_;
  std::size_t bufferSize_ = smallBuffer;
  Buffer buffer_;
  Int size_ = 0;
  Int read_ = 0;
};

// Decoder result to the public one: a failure of the reader is no value.
template <class G>
auto decodeWith(G get, Data::Binary::Source& source) {
  return Data::Binary::runGetOrFail(get, source).value;
}

template <class T, class G>
Platform::Lazy<std::optional<T>> decodeFile(G get, const std::filesystem::path& path) {
  // Opened now; read when the value is first used. The closure, and with it
  // the file, is released as soon as the decode has run.
  auto source = std::make_shared<FileSource>(path);
  return Platform::Lazy<std::optional<T>>::defer([get, source]() -> std::optional<T> {
    std::optional<T> r = decodeWith(get, *source);
    source->close();
    return r;
  });
}

// The permission bits of a new file: those of the file it replaces, else the
// default ones under the process's mask.
mode_t newFileMode(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

// The file a path names: a symbolic link is followed (link after link, each
// relative one from its own folder) to the path of its final target, which
// need not exist yet. As many links as the system follows in an open.
std::filesystem::path linkTarget(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  for (int links = 0;; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
    if (links == 40) ioError(path, "openBinaryFile", ELOOP);
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) ioError(path, "openBinaryFile", ec.value());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
}

// While it lives, a write into a pipe whose reader has gone fails with
// EPIPE instead of ending the process: SIGPIPE is blocked on this thread, and
// one that a write raised is taken back before it is unblocked.
class NoPipeSignal {
 public:
  NoPipeSignal() noexcept {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  NoPipeSignal(const NoPipeSignal&) = delete;
  NoPipeSignal& operator=(const NoPipeSignal&) = delete;
  ~NoPipeSignal() {
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
  bool wasPending_ = false;
};

// Writes everything e emits to the open file fd (named path).
template <class E>
void emitTo(E& e, int fd, const std::filesystem::path& path) {
  const NoPipeSignal noPipeSignal;
  const std::size_t chunk = std::size_t{1} << 18;
  auto buffer = std::make_unique<unsigned char[]>(chunk);
  for (;;) {
    const Int k = Data::Binary::emitUpTo(e, buffer.get(), Int(chunk));
    if (k == 0) break;
    for (Int at = 0; at < k;) {
      const ssize_t r = ::write(fd, buffer.get() + at, static_cast<std::size_t>(k - at));
      if (r < 0) {
        if (errno == EINTR) continue;
        ioError(path, "hPut", errno);
      }
      at += r;
    }
  }
}

// Writes everything e emits to the file at path (the target of a symbolic
// link, resolved now; errors name the path as given): into a new hidden file
// in the target's folder, renamed over the target once complete and flushed.
// On any failure the new file is removed and the target is untouched. A file that may not be written is not
// replaced. Where a new file cannot stand in for the target, the target is
// written in place, as opening it for writing would: a pipe or a device
// (renaming over it would remove it), a file with other names (they would
// keep the old bytes), a file whose owner and group the new one cannot take,
// and a file in a folder that takes no new file.
template <class E>
void writeFile(E e, const std::filesystem::path& named) {
  // An empty path names no file; its new file would go to the working folder.
  if (named.empty()) ioError(named, "openBinaryFile", ENOENT);
  const std::filesystem::path path = linkTarget(named);
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  const auto inPlace = [&] {
    Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) ioError(named, "openBinaryFile", errno);
    emitTo(e, fd.get(), named);
  };
  if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) return inPlace();
  // A file is replaced only where it could be written: the rename needs
  // only the folder's permission, and must not pass over the file's.
  if (exists && Fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC)).get() < 0) ioError(named, "openBinaryFile", errno);
  // The new file's name is the target's, cut short so that its marks still
  // fit in a folder entry of the longest length (255 bytes).
  std::string name(1, '.');
  name.append(path.filename().string(), 0, 240);
  name += ".XXXXXX";
  std::string tmp = (path.parent_path() / name).string();
  Fd fd(::mkostemp(tmp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) return inPlace();
    ioError(named, "openBinaryFile", errno);
  }
  struct Cleanup {
    const std::string& name;
    bool armed = true;
    ~Cleanup() {
      if (armed) ::unlink(name.c_str());
    }
  } cleanup{tmp};
  if (exists) {
    struct stat made;
    if (::fstat(fd.get(), &made) != 0) ioError(named, "openBinaryFile", errno);
    if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
      fd.close();
      return inPlace();
    }
  }
  emitTo(e, fd.get(), named);
  if (::fchmod(fd.get(), newFileMode(path)) != 0 || ::fsync(fd.get()) != 0) ioError(named, "hClose", errno);
  fd.close();
  if (::rename(tmp.c_str(), path.c_str()) != 0) ioError(named, "renameFile", errno);
  cleanup.armed = false;
}

}  // namespace

std::optional<IDXData> decodeIDX(const ByteString& bytes) {
  Data::Binary::ByteStringSource source(bytes);
  return decodeWith(&Internal::getData, source);
}

ByteString encodeIDX(const IDXData& d) { return Data::Binary::emitLazily(Internal::DataEmitter(d)); }

Platform::Lazy<std::optional<IDXData>> decodeIDXFile(const std::filesystem::path& path) {
  return decodeFile<IDXData>(&Internal::getData, path);
}

void encodeIDXFile(const IDXData& d, const std::filesystem::path& path) { writeFile(Internal::DataEmitter(d), path); }

std::optional<IDXLabels> decodeIDXLabels(const ByteString& bytes) {
  Data::Binary::ByteStringSource source(bytes);
  return decodeWith(&Internal::getLabels, source);
}

ByteString encodeIDXLabels(const IDXLabels& l) { return Data::Binary::emitLazily(Internal::LabelsEmitter(l)); }

Platform::Lazy<std::optional<IDXLabels>> decodeIDXLabelsFile(const std::filesystem::path& path) {
  return decodeFile<IDXLabels>(&Internal::getLabels, path);
}

void encodeIDXLabelsFile(const IDXLabels& l, const std::filesystem::path& path) {
  writeFile(Internal::LabelsEmitter(l), path);
}

Platform::List<UVector<Int>> partitionedIntData(const IDXData& d) {
  return Internal::partitionedData<Int>(Internal::idxIntContent, d);
}

Platform::List<UVector<double>> partitionedDoubleData(const IDXData& d) {
  return Internal::partitionedData<double>(Internal::idxDoubleContent, d);
}

namespace {

// Label i with partition i, or none when the counts differ.
template <class T, class F>
std::optional<Platform::List<std::pair<Int, UVector<T>>>> labeled(F f, const IDXLabels& l, const IDXData& d) {
  using Pair = std::pair<Int, UVector<T>>;
  const UVector<Int> labels = l.labels;
  const auto parts = Internal::detail::partitionsOf<T>(std::move(f), d);
  if (labels.length() != parts.n) return std::nullopt;
  struct Cells {
    UVector<Int> labels;
    Internal::detail::Partitions<T> parts;
    Platform::List<Pair> from(Int i) const {
      if (i >= parts.n) return Platform::List<Pair>();
      return Platform::List<Pair>::lazily([self = *this, i] {
        const Int label = self.labels.data()[i];
        auto part = self.parts.partition(i);
        return Platform::List<Pair>::makeNode(
            Platform::Lazy<Pair>::defer([label, part]() -> Pair { return Pair(label, part.get()); }), self.from(i + 1));
      });
    }
  };
  return Cells{labels, parts}.from(0);
}

}  // namespace

std::optional<Platform::List<std::pair<Int, UVector<Int>>>> labeledIntData(const IDXLabels& l, const IDXData& d) {
  return labeled<Int>(Internal::idxIntContent, l, d);
}

std::optional<Platform::List<std::pair<Int, UVector<double>>>> labeledDoubleData(const IDXLabels& l,
                                                                                 const IDXData& d) {
  return labeled<double>(Internal::idxDoubleContent, l, d);
}

}  // namespace Data::IDX
