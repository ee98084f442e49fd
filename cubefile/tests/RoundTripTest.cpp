// Every content type reads back as written, in memory and through files,
// however the bytes are chunked.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support.hpp"

namespace round_trip_test {

namespace {

using namespace Data::IDX;
using idxtest::arr;
using idxtest::ints;
using idxtest::lazy;
using idxtest::list;
using idxtest::sameData;
using Platform::Int;

// A value of the type's range: its extremes, zero, -1 and anything between.
Int genIntOf(IDXContentType t) {
  Int lo = 0, hi = 255;
  if (t == IDXSignedByte) lo = -128, hi = 127;
  if (t == IDXShort) lo = -32768, hi = 32767;
  if (t == IDXInt) lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  return *rc::gen::oneOf(rc::gen::element(lo, hi, Int{0}, std::max<Int>(lo, -1)), rc::gen::inRange(lo, hi + 1));
}

double genDoubleOf(IDXContentType t) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double special = *rc::gen::element(0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), -1.5,
                                           1e-300, std::numeric_limits<double>::denorm_min());
  const double any = *rc::gen::arbitrary<double>();
  const double x = *rc::gen::element(special, any);
  // Single-precision content holds what a float holds.
  return t == IDXFloat ? static_cast<double>(static_cast<float>(std::isfinite(x) && std::fabs(x) > 3e38 ? 0.0 : x)) : x;
}

// Dimensions a file may hold: mostly up to three small sizes, sometimes any
// 32-bit sizes (negative ones and products that wrap included); sizes of 1
// added anywhere, up to the most a file holds (255). A product above 64 gets
// a size of 0 as well, so the content stays small.
std::vector<Int> genDims() {
  std::vector<Int> dims = *rc::gen::oneOf(
      rc::gen::resize(3, rc::gen::container<std::vector<Int>>(rc::gen::inRange<Int>(0, 7))),
      rc::gen::resize(6, rc::gen::container<std::vector<Int>>(
                             rc::gen::map(rc::gen::arbitrary<std::int32_t>(), [](std::int32_t x) { return Int{x}; }))));
  const auto ones = *rc::gen::oneOf(rc::gen::just(std::size_t{0}), rc::gen::inRange<std::size_t>(0, 255 - dims.size()));
  for (std::size_t i = 0; i < ones; ++i)
    dims.insert(dims.begin() + static_cast<std::ptrdiff_t>(*rc::gen::inRange<std::size_t>(0, dims.size() + 1)), 1);
  return dims;
}

// The number of elements a reader takes for dims: the product, wrapping, or
// none when it is below 1.
Int elementsOf(const std::vector<Int>& dims) {
  std::uint64_t n = 1;
  for (Int s : dims) n *= static_cast<std::uint64_t>(s);
  return std::max<Int>(static_cast<Int>(n), 0);
}

IDXData genData() {
  const auto t = *rc::gen::element(IDXUnsignedByte, IDXSignedByte, IDXShort, IDXInt, IDXFloat, IDXDouble);
  std::vector<Int> dims = genDims();
  if (elementsOf(dims) > 64)
    dims.insert(dims.begin() + static_cast<std::ptrdiff_t>(*rc::gen::inRange<std::size_t>(0, dims.size())), 0);
  const Int n = elementsOf(dims);
  if (t == IDXFloat || t == IDXDouble) {
    std::vector<double> xs;
    for (Int i = 0; i < n; ++i) xs.push_back(genDoubleOf(t));
    return IDXDoubles{t, arr(dims), arr(xs)};
  }
  std::vector<Int> xs;
  for (Int i = 0; i < n; ++i) xs.push_back(genIntOf(t));
  return IDXInts{t, arr(dims), arr(xs)};
}

RC_GTEST_PROP(IDXRoundTrip, DataReadsBackAsWrittenUnderAnyChunking, ()) {
  const IDXData d = genData();
  const std::string file = encodeIDX(d).toStrict();
  const auto sizes = *rc::gen::container<std::vector<std::size_t>>(rc::gen::inRange<std::size_t>(1, 12));
  const auto back = decodeIDX(idxtest::chunked(file, sizes));
  RC_ASSERT(back.has_value());
  RC_ASSERT(sameData(*back, d));
  RC_ASSERT(encodeIDX(*back).toStrict() == file);
}

RC_GTEST_PROP(IDXRoundTrip, LabelsReadBackAsWritten, ()) {
  const auto xs = *rc::gen::container<std::vector<Int>>(rc::gen::inRange<Int>(0, 256));
  const std::string file = encodeIDXLabels(IDXLabels{arr(xs)}).toStrict();
  const auto sizes = *rc::gen::container<std::vector<std::size_t>>(rc::gen::inRange<std::size_t>(1, 5));
  const auto back = decodeIDXLabels(idxtest::chunked(file, sizes));
  RC_ASSERT(back.has_value());
  RC_ASSERT(list(back->labels) == xs);
}

TEST(IDXRoundTrip, EdgeValuesOfEveryType) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const IDXData cases[] = {
      IDXInts{IDXUnsignedByte, ints({3}), ints({0, 128, 255})},
      IDXInts{IDXSignedByte, ints({3}), ints({-128, -1, 127})},
      IDXInts{IDXShort, ints({3}), ints({-32768, -1, 32767})},
      IDXInts{IDXInt, ints({3}), ints({-2147483648, -1, 2147483647})},
      IDXDoubles{IDXFloat, ints({6}), idxtest::doubles({-inf, inf, nan, -0.0, 0.5, static_cast<double>(-3.0e38f)})},
      IDXDoubles{IDXDouble, ints({6}), idxtest::doubles({-inf, inf, nan, -0.0, 5e-324, -1.7976931348623157e308})},
      IDXDoubles{IDXDouble, ints({0}), idxtest::doubles({})},
      IDXInts{IDXUnsignedByte, ints({2, 0, 3}), ints({})},
      IDXInts{IDXUnsignedByte, ints({0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0}), ints({})},
      // Negative sizes and products that wrap, as files may hold them.
      IDXInts{IDXUnsignedByte, ints({-2}), ints({})},
      IDXInts{IDXShort, ints({-1, -2}), ints({5, 6})},
      IDXInts{IDXInt, ints({-2147483648, -2147483648, 4}), ints({})},
  };
  for (const IDXData& d : cases) {
    const auto back = decodeIDX(encodeIDX(d));
    ASSERT_TRUE(back.has_value()) << Platform::show(d);
    EXPECT_TRUE(sameData(*back, d)) << Platform::show(d) << " became " << Platform::show(*back);
  }
}

// An element outside its type's range is not refused: it is written as the
// low bits of the type's width, and reads back as them.
TEST(IDXRoundTrip, ElementsOutsideTheirTypesRangeReadBackAsTheirLowBits) {
  struct Case {
    IDXData written;
    IDXData read;
  };
  const Case cases[] = {
      {IDXInts{IDXUnsignedByte, ints({3}), ints({300, -1, 256})}, IDXInts{IDXUnsignedByte, ints({3}), ints({44, 255, 0})}},
      {IDXInts{IDXSignedByte, ints({2}), ints({200, -129})}, IDXInts{IDXSignedByte, ints({2}), ints({-56, 127})}},
      {IDXInts{IDXShort, ints({2}), ints({70000, -32769})}, IDXInts{IDXShort, ints({2}), ints({4464, 32767})}},
      {IDXInts{IDXInt, ints({2}), ints({0x100000005, -2147483649})}, IDXInts{IDXInt, ints({2}), ints({5, 2147483647})}},
  };
  for (const Case& c : cases) {
    const auto back = decodeIDX(encodeIDX(c.written));
    ASSERT_TRUE(back.has_value()) << Platform::show(c.written);
    EXPECT_TRUE(sameData(*back, c.read)) << Platform::show(c.written) << " became " << Platform::show(*back);
  }
}

// A scratch folder of its own for each test.
class IDXFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("idx-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  static int openFiles() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
  std::filesystem::path dir_;
};

TEST_F(IDXFiles, WriteExactlyTheEncodedBytesAndReplaceTheOldFile) {
  const auto path = dir_ / "data.idx";
  const IDXData first = IDXInts{IDXShort, ints({2}), ints({1, -1})};
  const IDXData second = IDXDoubles{IDXFloat, ints({1}), idxtest::doubles({0.25})};
  encodeIDXFile(first, path);
  EXPECT_EQ(slurp(path), encodeIDX(first).toStrict());
  encodeIDXFile(second, path);
  EXPECT_EQ(slurp(path), encodeIDX(second).toStrict());
  const auto back = decodeIDXFile(path).get();
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(sameData(*back, second));

  const auto labels = dir_ / "labels.idx";
  encodeIDXLabelsFile(IDXLabels{ints({3, 257, -1})}, labels);
  EXPECT_EQ(slurp(labels), encodeIDXLabels(IDXLabels{ints({3, 257, -1})}).toStrict());
  const auto l = decodeIDXLabelsFile(labels).get();
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(list(l->labels), (std::vector<Int>{3, 1, 255}));
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(IDXFiles, AFailedWriteLeavesTheOldFileAndNoOther) {
  const auto path = dir_ / "data.idx";
  const IDXData good = IDXInts{IDXUnsignedByte, ints({1}), ints({7})};
  encodeIDXFile(good, path);
  const IDXData bad = IDXInts{IDXUnsignedByte, ints({2}), ints({7})};
  EXPECT_THROW(encodeIDXFile(bad, path), Platform::Error);
  EXPECT_EQ(slurp(path), encodeIDX(good).toStrict());
  EXPECT_EQ(entries(), std::vector<std::string>{"data.idx"});
  // A folder that does not exist, or no path at all: the input/output error
  // of the open, nothing written.
  EXPECT_THROW(encodeIDXFile(good, dir_ / "missing" / "x.idx"), Platform::Error);
  for (const bool labels : {false, true}) {
    try {
      if (labels) encodeIDXLabelsFile(IDXLabels{ints({1})}, "");
      else encodeIDXFile(good, "");
      ADD_FAILURE() << "an empty path written";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), ": openBinaryFile: No such file or directory");
    }
  }
  // A device that takes no byte: the input/output error of the write.
  if (std::filesystem::exists("/dev/full")) {
    try {
      encodeIDXFile(good, "/dev/full");
      ADD_FAILURE() << "written to /dev/full";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), "/dev/full: hPut: No space left on device");
    }
  }
}

TEST_F(IDXFiles, WritingThroughASymbolicLinkReplacesItsTarget) {
  const IDXData first = IDXInts{IDXUnsignedByte, ints({1}), ints({7})};
  const IDXData second = IDXInts{IDXUnsignedByte, ints({2}), ints({8, 9})};
  std::filesystem::create_directories(dir_ / "real");
  encodeIDXFile(first, dir_ / "real" / "data.idx");
  // A relative link to a relative link, each read from its own folder.
  std::filesystem::create_symlink("real/data.idx", dir_ / "inner");
  std::filesystem::create_symlink("inner", dir_ / "outer");
  encodeIDXFile(second, dir_ / "outer");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "outer"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "inner"));
  EXPECT_EQ(slurp(dir_ / "real" / "data.idx"), encodeIDX(second).toStrict());
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "real"), {}), 1);

  // A link whose target does not exist yet creates the target.
  std::filesystem::create_symlink(dir_ / "real" / "labels.idx", dir_ / "dangling");
  encodeIDXLabelsFile(IDXLabels{ints({4})}, dir_ / "dangling");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(slurp(dir_ / "real" / "labels.idx"), encodeIDXLabels(IDXLabels{ints({4})}).toStrict());

  // A loop of links, or a link into a folder that does not exist, is the
  // input/output error, naming the path as given; nothing is written.
  std::filesystem::create_symlink("loop-b", dir_ / "loop-a");
  std::filesystem::create_symlink("loop-a", dir_ / "loop-b");
  std::filesystem::create_symlink("missing/data.idx", dir_ / "nowhere");
  const std::pair<std::string, std::string> failures[] = {{"loop-a", "Too many levels of symbolic links"},
                                                          {"nowhere", "No such file or directory"}};
  for (const auto& [link, error] : failures) {
    try {
      encodeIDXFile(first, dir_ / link);
      ADD_FAILURE() << link << " written";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), (dir_ / link).string() + ": openBinaryFile: " + error);
    }
  }
  EXPECT_EQ(entries().size(), 7u);
}

TEST_F(IDXFiles, AFileThatMayNotBeWrittenIsNotReplaced) {
  // A read-only file in a folder its user may write: writing it is refused,
  // as opening it for writing is, though a rename over it would pass. Run as
  // an unprivileged user (a child process when the test runs as root, which
  // may write anything).
  const auto path = dir_ / "data.idx";
  const IDXData old = IDXInts{IDXUnsignedByte, ints({1}), ints({7})};
  encodeIDXFile(old, path);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::chown(dir_.c_str(), 65534, 65534) != 0 || ::chown(path.c_str(), 65534, 65534) != 0 ||
                             ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    try {
      encodeIDXFile(IDXInts{IDXUnsignedByte, ints({2}), ints({8, 9})}, path);
    } catch (const Platform::Error& e) {
      ::_exit(e.message() == path.string() + ": openBinaryFile: Permission denied" ? 0 : 3);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced; 2: could not drop privileges; 3: another error";
  EXPECT_EQ(slurp(path), encodeIDX(old).toStrict());
  EXPECT_EQ(entries(), std::vector<std::string>{"data.idx"});
}

TEST_F(IDXFiles, AnyFileNameTheSystemTakesIsWritten) {
  // Names up to the longest a folder entry may have, and bytes a shell or a
  // text encoding would trip on; each file is its name's, and nothing else
  // is left beside them.
  const std::vector<std::string> names = {std::string(255, 'n'), std::string(249, 'm'), "-x", " a b ", "nl\nx",
                                          "\xff\xfe", ".hidden", "x.XXXXXX", "\\*?:"};
  std::vector<std::string> written;
  for (const std::string& name : names) {
    const IDXData d = IDXInts{IDXUnsignedByte, ints({1}), ints({static_cast<Int>(name.size())})};
    encodeIDXFile(d, dir_ / name);
    EXPECT_EQ(slurp(dir_ / name), encodeIDX(d).toStrict()) << name;
    written.push_back(name);
  }
  const IDXLabels l{ints({3})};
  encodeIDXLabelsFile(l, dir_ / names[0]);
  EXPECT_EQ(slurp(dir_ / names[0]), encodeIDXLabels(l).toStrict());
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(left, written);
}

TEST_F(IDXFiles, AFileANewOneCouldNotStandInForIsWrittenInPlace) {
  // A file with a second name: both names see the new bytes. A file of
  // another owner keeps its owner and group (only root can make one).
  const IDXData old = IDXInts{IDXUnsignedByte, ints({1}), ints({7})};
  const IDXData next = IDXInts{IDXShort, ints({2}), ints({8, -9})};
  const auto path = dir_ / "data.idx";
  encodeIDXFile(old, path);
  std::filesystem::create_hard_link(path, dir_ / "other.idx");
  encodeIDXFile(next, path);
  EXPECT_EQ(slurp(dir_ / "other.idx"), encodeIDX(next).toStrict());
  EXPECT_TRUE(std::filesystem::equivalent(path, dir_ / "other.idx"));
  EXPECT_EQ(entries().size(), 2u);
  if (::geteuid() == 0) {
    const auto owned = dir_ / "owned.idx";
    encodeIDXFile(old, owned);
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    encodeIDXLabelsFile(IDXLabels{ints({4, 5})}, owned);
    struct stat st;
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(slurp(owned), encodeIDXLabels(IDXLabels{ints({4, 5})}).toStrict());
  }
}

TEST_F(IDXFiles, AFileThatMayBeWrittenInAFolderThatTakesNoNewFileIsWritten) {
  // The folder refuses a new file beside the target, but the target itself
  // may be written: it is, in place. Run as an unprivileged user (a child
  // process when the test runs as root).
  const auto folder = dir_ / "fixed";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const auto path = folder / "data.idx";
  encodeIDXFile(IDXInts{IDXUnsignedByte, ints({1}), ints({7})}, path);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const IDXData next = IDXInts{IDXUnsignedByte, ints({2}), ints({8, 9})};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    try {
      encodeIDXFile(next, path);
    } catch (const Platform::Error&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused; 2: could not drop privileges";
  EXPECT_EQ(slurp(path), encodeIDX(next).toStrict());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(IDXFiles, APipeIsWrittenIntoNotReplaced) {
  // A named pipe with its reader open: the bytes go down the pipe, and the
  // pipe stays where it was for the next writer.
  const auto pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const IDXData d = IDXInts{IDXShort, ints({2}), ints({1, -1})};
  const IDXLabels l{ints({3, 257, -1})};
  encodeIDXFile(d, pipe);
  encodeIDXLabelsFile(l, pipe);
  std::string got;
  char b[256];
  for (ssize_t k; (k = ::read(reader, b, sizeof b)) > 0;) got.append(b, static_cast<std::size_t>(k));
  ::close(reader);
  EXPECT_EQ(got, encodeIDX(d).toStrict() + encodeIDXLabels(l).toStrict());
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST_F(IDXFiles, APipeWhoseReaderHasGoneIsAnInputOutputError) {
  // The reader opens the pipe and closes it unread; the write, more than a
  // pipe holds, then fails with the input/output error and the process goes
  // on. In a child process, so that a signal ending it ends only the child.
  const auto pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const IDXData d = IDXInts{IDXUnsignedByte, ints({1 << 20}), arr(std::vector<Int>(1 << 20, 7))};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);
    std::thread reader([&] {
      const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    });
    int code = 1;
    try {
      encodeIDXFile(d, pipe);
    } catch (const Platform::Error& e) {
      code = e.message() == pipe.string() + ": hPut: Broken pipe" ? 0 : 3;
    }
    reader.join();
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written; 3: another error";
}

TEST_F(IDXFiles, DecodingOpensAtOnceReadsOnUseAndCloses) {
  // What cannot be opened as a file (nothing there, a folder) fails at the
  // call, before any use of the value.
  for (const auto& p : {dir_ / "absent.idx", dir_}) {
    EXPECT_THROW((void)decodeIDXFile(p), Platform::Error) << p;
    EXPECT_THROW((void)decodeIDXLabelsFile(p), Platform::Error) << p;
  }
  try {
    (void)decodeIDXFile(dir_);
    ADD_FAILURE() << "a folder decoded";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), dir_.string() + ": openBinaryFile: Is a directory");
  }

  const auto path = dir_ / "data.idx";
  // A large file (read in several buffers) and trailing bytes the decode
  // never reaches.
  std::vector<Int> xs(1 << 20);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<Int>(i % 251);
  const IDXData d = IDXInts{IDXUnsignedByte, ints({1024, 1024}), arr(xs)};
  {
    std::ofstream out(path, std::ios::binary);
    out << encodeIDX(d).toStrict() << std::string(1 << 20, 'x');
  }
  const int before = openFiles();
  auto value = decodeIDXFile(path);
  EXPECT_EQ(openFiles(), before + 1);
  // The file may change before the value is used; the decode reads it then.
  const auto back = value.get();
  EXPECT_EQ(openFiles(), before);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(sameData(*back, d));

  // A truncated file: no value, and the file is closed.
  std::filesystem::resize_file(path, 1000);
  EXPECT_FALSE(decodeIDXFile(path).get().has_value());
  // A decode that is never used closes the file when it is dropped.
  { auto unused = decodeIDXFile(path); }
  EXPECT_EQ(openFiles(), before);
}

TEST_F(IDXFiles, LargeFilesDecodeEveryElementInPlace) {
  // Files of tens of MiB are read in large pieces and converted on several
  // threads. Two dimensions make a 12-byte header, so the doubles' pieces end
  // inside an element. The content is pseudo-random, so no piece repeats
  // another.
  struct Case {
    int code, width;
    Int n;
  };
  const Case cases[] = {{0x08, 1, (Int{1} << 25) + 1001}, {0x0E, 8, (Int{1} << 22) + 7}};
  std::uint64_t seed = 5;
  for (const Case& c : cases) {
    std::string bytes = {0, 0, static_cast<char>(c.code), 2, 0, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((c.n >> shift) & 0xFF);
    const std::size_t header = bytes.size();
    bytes.resize(header + static_cast<std::size_t>(c.n * c.width));
    for (std::size_t i = header; i < bytes.size(); ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      bytes[i] = static_cast<char>(seed >> 56);
    }
    const auto path = dir_ / "large.idx";
    {
      std::ofstream out(path, std::ios::binary);
      out << bytes;
    }
    const auto d = decodeIDXFile(path).get();
    ASSERT_TRUE(d.has_value()) << c.code;
    EXPECT_EQ(list(idxDimensions(*d)), (std::vector<Int>{1, c.n})) << c.code;
    // Each element's bits from its bytes, most significant first.
    ASSERT_EQ(d->visit([](const auto& x) { return x.content.length(); }), c.n) << c.code;
    const auto* got = d->visit([](const auto& x) { return reinterpret_cast<const unsigned char*>(x.content.data()); });
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + header);
    for (Int i = 0; i < c.n; ++i) {
      std::uint64_t want = 0, element;
      for (int b = 0; b < c.width; ++b) want = want << 8 | p[i * c.width + b];
      std::memcpy(&element, got + 8 * i, 8);
      ASSERT_EQ(element, want) << c.code << " at " << i;
    }
  }
}

}  // namespace

}  // namespace round_trip_test
