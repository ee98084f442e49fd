// Fashion-MNIST, end to end: read the training and test sets, learn one mean
// image per class, classify the test images by their nearest class mean, and
// print what was found as a JSON report (the time each stage took goes to
// standard error).
//
//   example                            the data set of Debian's dataset-fashion-mnist
//   example TRAIN-IMAGES TRAIN-LABELS [TEST-IMAGES TEST-LABELS]
//
// Files may be IDX or gzip'd IDX. Without a test set the training set is
// also the test set.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Data/Align.hpp>
#include <Data/IDX.hpp>
#include <Data/Json/Encode/Pretty.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/List.hpp>

namespace {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace GM = Data::Vector::Generic::Mutable;
namespace Json = Data::Json;
namespace Pretty = Data::Json::Encode::Pretty;
namespace U = Data::Vector::Unboxed;
using Data::IDX::IDXData;
using Data::IDX::IDXLabels;
using Platform::Int;

const char* const kDataDir = "/usr/share/datasets/fashion-mnist/";
const std::vector<std::string> kFashionNames = {"T-shirt/top", "Trouser", "Pullover", "Dress", "Coat",
                                                "Sandal",      "Shirt",   "Sneaker",  "Bag",   "Ankle boot"};

// A bad input, said plainly; main prints it and fails.
struct BadInput {
  std::string what;
};
[[noreturn]] void bad(std::string what) { throw BadInput{std::move(what)}; }

// The time each stage took, printed at the end.
class Stages {
 public:
  template <class F>
  decltype(auto) run(const char* name, F f) {
    const auto start = std::chrono::steady_clock::now();
    struct Record {
      Stages& s;
      const char* name;
      std::chrono::steady_clock::time_point start;
      ~Record() {
        s.done_.emplace_back(name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
    } record{*this, name, start};
    return f();
  }
  void print() const {
    std::fprintf(stderr, "stage                                   ms\n");
    double total = 0;
    for (const auto& [name, ms] : done_) {
      std::fprintf(stderr, "  %-34s %8.1f\n", name, ms);
      total += ms;
    }
    std::fprintf(stderr, "  %-34s %8.1f\n", "total", total);
  }

 private:
  std::vector<std::pair<const char*, double>> done_;
};

// ---- Reading ----

// The bytes of a file, decompressed when it is gzip'd (zlib reads a plain
// file as it is).
std::string readFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) bad(path + ": cannot open: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) bad(path + ": is a folder, not an IDX file");
  gzFile f = ::gzopen(path.c_str(), "rb");
  if (!f) bad(path + ": cannot open: " + std::strerror(errno));
  ::gzbuffer(f, 1 << 20);
  // Room for the whole content at once: a gzip file ends with its content's
  // size (modulo 2^32); one byte more lets the read see the end. That size is
  // the file's own word, so it is believed only up to what deflate can make
  // of the file's bytes (at most 1032 to 1): a damaged or hostile file of a
  // few bytes must not make us take gigabytes.
  const auto fileBytes = static_cast<std::size_t>(st.st_size);
  std::size_t expect = fileBytes;
  if (std::FILE* raw = std::fopen(path.c_str(), "rb")) {
    unsigned char head[2] = {0, 0}, tail[4] = {0, 0, 0, 0};
    if (std::fread(head, 1, 2, raw) == 2 && head[0] == 0x1f && head[1] == 0x8b && std::fseek(raw, -4, SEEK_END) == 0 &&
        std::fread(tail, 1, 4, raw) == 4) {
      const std::size_t stated =
          std::size_t{tail[0]} | (std::size_t{tail[1]} << 8) | (std::size_t{tail[2]} << 16) | (std::size_t{tail[3]} << 24);
      constexpr std::size_t kMaxInflation = 1032;
      expect = fileBytes > stated / kMaxInflation ? stated : fileBytes * kMaxInflation;
    }
    std::fclose(raw);
  }
  std::string out(expect + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    if (out.size() == have) out.resize(std::max<std::size_t>(out.size() * 2, 1 << 20));
    const int k = ::gzread(f, out.data() + have, static_cast<unsigned>(std::min<std::size_t>(out.size() - have, 1 << 30)));
    if (k <= 0) {
      int err = Z_OK;
      const char* msg = ::gzerror(f, &err);
      // zlib's message starts with the path.
      std::string text = msg ? msg : "";
      if (text.rfind(path + ": ", 0) == 0) text.erase(0, path.size() + 2);
      ::gzclose(f);
      if (k < 0 || (err != Z_OK && err != Z_STREAM_END)) bad(path + ": cannot be decompressed: " + text);
      break;
    }
    have += static_cast<std::size_t>(k);
  }
  out.resize(have);
  return out;
}

// The bytes as a lazy byte string of one chunk, without a copy.
Data::ByteString::Lazy::ByteString lazyBytes(std::string bytes) {
  std::vector<std::string> chunks;
  chunks.push_back(std::move(bytes));
  return Data::ByteString::Lazy::ByteString::fromChunks(std::move(chunks));
}

unsigned byteAt(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
std::string hex(unsigned b) {
  char t[4];
  std::snprintf(t, sizeof t, "%02x", b);
  return t;
}

// What is wrong with the header of a would-be data file, or nothing. The
// library reads leniently; here a file must look like what it claims.
std::optional<std::string> dataHeaderProblem(const std::string& path, const std::string& b) {
  if (b.size() < 4)
    return path + ": holds " + std::to_string(b.size()) + " bytes; an IDX file starts with a 4-byte header";
  if (byteAt(b, 0) != 0 || byteAt(b, 1) != 0)
    return path + ": is not an IDX file: it starts with " + hex(byteAt(b, 0)) + " " + hex(byteAt(b, 1)) +
           ", an IDX file with 00 00";
  const unsigned type = byteAt(b, 2);
  const int width = type == 0x08 || type == 0x09 ? 1 : type == 0x0B ? 2 : type == 0x0C || type == 0x0D ? 4 : type == 0x0E ? 8 : 0;
  if (width == 0)
    return path + ": byte 3 is " + hex(type) + ", which is no IDX element type (08, 09, 0b, 0c, 0d or 0e)";
  const std::size_t dims = byteAt(b, 3);
  if (b.size() < 4 + 4 * dims)
    return path + ": declares " + std::to_string(dims) + " dimensions but ends inside its header, after " +
           std::to_string(b.size()) + " bytes";
  unsigned long long elements = 1;
  std::string shape;
  for (std::size_t i = 0; i < dims; ++i) {
    const unsigned long long s = (byteAt(b, 4 + 4 * i) << 24) | (byteAt(b, 5 + 4 * i) << 16) | (byteAt(b, 6 + 4 * i) << 8) |
                                 byteAt(b, 7 + 4 * i);
    elements = std::min(elements * s, 1ULL << 40);
    shape += (i ? " x " : "") + std::to_string(s);
  }
  const std::size_t content = b.size() - 4 - 4 * dims;
  if (elements * static_cast<unsigned>(width) > content)
    return path + ": is cut short: its header declares " + shape + " elements of " + std::to_string(width) +
           " byte(s), but only " + std::to_string(content) + " bytes follow it";
  return std::nullopt;
}

// The images of a file: unsigned bytes of shape count x rows x cols.
IDXData readImages(const std::string& path, std::string bytes) {
  if (auto problem = dataHeaderProblem(path, bytes)) bad(*problem);
  std::optional<IDXData> d = Data::IDX::decodeIDX(lazyBytes(std::move(bytes)));
  if (!d) bad(path + ": is not a readable IDX file");
  const auto& dims = Data::IDX::Internal::idxDimensions(*d);
  if (Data::IDX::Internal::idxType(*d) != Data::IDX::IDXUnsignedByte || dims.length() != 3)
    bad(path + ": holds " + Platform::show(Data::IDX::Internal::idxType(*d)) + " data of shape " + Platform::show(dims) +
        "; images are IDXUnsignedByte data of shape [count,rows,cols]");
  return *d;
}

// The labels of a file: a label file starts 00 00 08 01.
IDXLabels readLabels(const std::string& path, std::string bytes) {
  if (bytes.size() < 8) bad(path + ": holds " + std::to_string(bytes.size()) + " bytes; a label file starts with 8 header bytes");
  if (bytes.compare(0, 4, std::string("\0\0\x08\x01", 4)) != 0)
    bad(path + ": is not a label file: it starts " + hex(byteAt(bytes, 0)) + " " + hex(byteAt(bytes, 1)) + " " +
        hex(byteAt(bytes, 2)) + " " + hex(byteAt(bytes, 3)) + ", a label file 00 00 08 01");
  std::optional<IDXLabels> l =
      Data::IDX::decodeIDXLabels(lazyBytes(std::move(bytes)));
  if (!l) bad(path + ": is cut short: it holds fewer labels than its header declares");
  return *l;
}

// One labelled set: the images paired with their labels by libcubefile.
struct LabelledSet {
  std::string imagesPath, labelsPath;
  IDXData images;
  IDXLabels labels;
  Platform::List<std::pair<Int, U::Vector<Int>>> pairs;
  Int count, rows, cols;
};

LabelledSet pairUp(std::string imagesPath, std::string labelsPath, IDXData images, IDXLabels labels) {
  auto pairs = Data::IDX::labeledIntData(labels, images);
  const auto& dims = Data::IDX::Internal::idxDimensions(images);
  if (!pairs)
    bad(labelsPath + ": holds " + std::to_string(labels.labels.length()) + " labels for the " +
        std::to_string(dims.data()[0]) + " images of " + imagesPath);
  return LabelledSet{std::move(imagesPath), std::move(labelsPath), std::move(images), std::move(labels),
                     std::move(*pairs),     dims.data()[0],         dims.data()[1],    dims.data()[2]};
}

// ---- Statistics ----

// Per class: how many images, the sum of its images and the histogram of
// its pixel values.
struct ClassSums {
  Int images = 0;
  U::MVector<Int> sum;
  U::MVector<Int> histogram;
};

std::vector<ClassSums> classSums(const LabelledSet& train, Int classes) {
  std::vector<ClassSums> sums(static_cast<std::size_t>(classes));
  for (auto& c : sums) {
    c.sum = GM::replicate<U::MVector<Int>>(train.rows * train.cols, Int{0});
    c.histogram = GM::replicate<U::MVector<Int>>(256, Int{0});
  }
  auto increment = [](Int n) { return n + 1; };
  for (const auto& [label, image] : train.pairs) {
    ClassSums& c = sums[static_cast<std::size_t>(label)];
    ++c.images;
    // One fused pass over the image's bundle adds each pixel into the sum
    // image and counts its value; the fold's state is the pixel's index.
    B::foldlPrime(
        [&](Int i, Int pixel) {
          GM::unsafeModify(c.sum, [pixel](Int s) { return s + pixel; }, i);
          GM::unsafeModify(c.histogram, increment, pixel);
          return i + 1;
        },
        Int{0}, U::stream(image));
  }
  return sums;
}

// The mean image of a class, as doubles: one fused map over the sum.
U::Vector<double> meanImage(const ClassSums& c) {
  const double n = static_cast<double>(std::max<Int>(c.images, 1));
  const auto sum = Data::Vector::Generic::unsafeFreeze<U::Vector<Int>>(c.sum);
  return Data::Vector::Generic::unstream<U::Vector<double>>(B::map([n](Int s) { return static_cast<double>(s) / n; }, U::stream(sum)));
}

// The squared distance between an image and a mean image: zip, map and sum
// fuse into one loop with nothing allocated.
double distance(const U::Vector<Int>& image, const U::Vector<double>& mean) {
  return B::foldlPrime([](double acc, double d) { return acc + d; }, 0.0,
                       B::zipWith(
                           [](Int p, double m) {
                             const double d = static_cast<double>(p) - m;
                             return d * d;
                           },
                           U::stream(image), U::stream(mean)));
}

struct Classified {
  std::vector<Int> seen, correct;
};

// Each test image goes to the class whose mean image is nearest.
Classified nearestMean(const LabelledSet& test, const std::vector<U::Vector<double>>& means,
                       const std::vector<ClassSums>& sums) {
  const Int classes = static_cast<Int>(means.size());
  Classified r{std::vector<Int>(means.size()), std::vector<Int>(means.size())};
  for (const auto& [label, image] : test.pairs) {
    const U::Vector<double> d = U::generate<double>(classes, [&](Int c) {
      return sums[static_cast<std::size_t>(c)].images > 0 ? distance(image, means[static_cast<std::size_t>(c)])
                                                          : std::numeric_limits<double>::infinity();
    });
    if (label < classes) {
      ++r.seen[static_cast<std::size_t>(label)];
      if (U::minIndex(d) == label) ++r.correct[static_cast<std::size_t>(label)];
    }
  }
  return r;
}

// ---- The report ----

// x with two decimals, as an exact decimal (so 67.68 prints as 67.68).
Json::Value twoDecimals(double x) {
  return Json::toJSON(Data::Scientific::Scientific(mpz_class(static_cast<long>(std::lround(x * 100))), -2));
}
// part / whole in percent.
Json::Value percent(double part, double whole) { return twoDecimals(whole > 0 ? 100 * part / whole : 0); }

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  std::vector<Json::Member> ms;
  for (const auto& [k, v] : members) ms.emplace_back(Data::Text::Text(k), v);
  return Json::Value(Json::Object::fromList(std::move(ms)));
}

// The mean image drawn in characters, one string per row of blocks (blocks of
// 2 x 2 pixels for 28 x 28 images), darker characters for more ink.
std::vector<std::string> drawing(const U::Vector<double>& mean, Int rows, Int cols) {
  static const char ramp[] = " .:-=+*#%@";
  const Int block = std::max<Int>(1, (std::max(rows, cols) + 15) / 16);
  std::vector<std::string> lines;
  for (Int r = 0; r < rows; r += block) {
    std::string line;
    for (Int c = 0; c < cols; c += block) {
      double s = 0;
      Int n = 0;
      for (Int i = r; i < std::min(rows, r + block); ++i)
        for (Int j = c; j < std::min(cols, c + block); ++j, ++n) s += U::at(mean, i * cols + j);
      line += ramp[std::clamp<Int>(static_cast<Int>(s / static_cast<double>(n) / 256.0 * 10.0), 0, 9)];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

Json::Value classReport(Int label, const ClassSums& c, const U::Vector<double>& mean, const Classified& test,
                        Int rows, Int cols) {
  const auto hist = Data::Vector::Generic::unsafeFreeze<U::Vector<Int>>(c.histogram);
  const double pixels = static_cast<double>(std::max<Int>(U::sum(hist), 1));
  // Eight bins of 32 pixel values each, in percent of the class's pixels.
  std::vector<Json::Value> bins;
  for (Int b = 0; b < 8; ++b) bins.push_back(percent(static_cast<double>(U::sum(U::slice(b * 32, 32, hist))), pixels));
  const auto at = static_cast<std::size_t>(label);
  const Int seen = at < test.seen.size() ? test.seen[at] : 0;
  return object({
      {"label", Json::toJSON(label)},
      {"training images", Json::toJSON(c.images)},
      {"mean pixel", twoDecimals(U::sum(mean) / static_cast<double>(std::max<Int>(U::length(mean), 1)))},
      {"ink %", percent(pixels - static_cast<double>(U::at(hist, 0)), pixels)},
      {"histogram %", Json::toJSON(bins)},
      {"test images", Json::toJSON(seen)},
      {"test accuracy %", seen > 0 ? percent(static_cast<double>(test.correct[at]), static_cast<double>(seen)) : Json::Value()},
      {"mean image", Json::toJSON(drawing(mean, rows, cols))},
  });
}

Json::Value setReport(const LabelledSet& s) {
  return object({{"images", Json::toJSON(s.imagesPath)},
                 {"labels", Json::toJSON(s.labelsPath)},
                 {"count", Json::toJSON(s.count)},
                 {"rows", Json::toJSON(s.rows)},
                 {"cols", Json::toJSON(s.cols)}});
}

int run(int argc, char** argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
  if (paths.empty())
    for (const char* f : {"train-images-idx3-ubyte.gz", "train-labels-idx1-ubyte.gz", "t10k-images-idx3-ubyte.gz",
                          "t10k-labels-idx1-ubyte.gz"})
      paths.push_back(std::string(kDataDir) + f);
  if (paths.size() == 2) paths.insert(paths.end(), {paths[0], paths[1]});
  if (paths.size() != 4) {
    std::fprintf(stderr, "usage: %s [TRAIN-IMAGES TRAIN-LABELS [TEST-IMAGES TEST-LABELS]]\n", argv[0]);
    return 2;
  }

  Stages stages;
  auto bytes = stages.run("read and decompress", [&] {
    std::vector<std::string> b;
    for (const auto& p : paths) b.push_back(readFile(p));
    return b;
  });
  // In the order of the arguments, so the first bad file is the one named.
  auto [trImages, trLabels, teImages, teLabels] = stages.run("decode IDX", [&] {
    IDXData a = readImages(paths[0], std::move(bytes[0]));
    IDXLabels b = readLabels(paths[1], std::move(bytes[1]));
    IDXData c = readImages(paths[2], std::move(bytes[2]));
    IDXLabels d = readLabels(paths[3], std::move(bytes[3]));
    return std::tuple(std::move(a), std::move(b), std::move(c), std::move(d));
  });
  auto [train, test] = stages.run("pair images with labels", [&] {
    LabelledSet tr = pairUp(paths[0], paths[1], std::move(trImages), std::move(trLabels));
    LabelledSet te = pairUp(paths[2], paths[3], std::move(teImages), std::move(teLabels));
    if (te.rows != tr.rows || te.cols != tr.cols)
      bad(paths[2] + ": holds images of " + std::to_string(te.rows) + " x " + std::to_string(te.cols) +
          " pixels, the training images have " + std::to_string(tr.rows) + " x " + std::to_string(tr.cols));
    return std::pair(std::move(tr), std::move(te));
  });
  if (train.count == 0) bad(paths[0] + ": holds no images");

  const Int classes = U::maximum(train.labels.labels) + 1;
  const auto sums = stages.run("class sums and histograms", [&] { return classSums(train, classes); });
  const auto means = stages.run("mean images", [&] {
    std::vector<U::Vector<double>> ms;
    for (const auto& c : sums) ms.push_back(meanImage(c));
    return ms;
  });
  const Classified result = stages.run("nearest class mean on the test set", [&] { return nearestMean(test, means, sums); });

  const std::string text = stages.run("JSON report", [&] {
    std::vector<std::pair<Int, Json::Value>> perClass;
    for (Int c = 0; c < classes; ++c) {
      const auto i = static_cast<std::size_t>(c);
      perClass.emplace_back(c, classReport(c, sums[i], means[i], result, train.rows, train.cols));
    }
    // The known names aligned with the classes found: a class past the names
    // is named by its label; a name with no class in the data is left out.
    const bool fashion = argc == 1 || paths[0].find("fashion") != std::string::npos;
    const auto names = Platform::fromRange(fashion ? kFashionNames : std::vector<std::string>{});
    const auto named = Data::Align::alignWith(
        [](const Data::Align::These<std::string, std::pair<Int, Json::Value>>& t) -> std::optional<Json::Value> {
          if (!t.hasThere()) return std::nullopt;
          const auto& [label, report] = t.there();
          Json::Object o = *report.asObject();
          o.insert(Data::Text::Text("name"), Json::toJSON(t.hasHere() ? t.here() : "class " + std::to_string(label)));
          return Json::Value(std::move(o));
        },
        names, Platform::fromRange(perClass));
    std::vector<Json::Value> classList;
    for (const auto& v : named)
      if (v) classList.push_back(*v);

    Int correct = 0, seen = 0;
    for (std::size_t i = 0; i < result.seen.size(); ++i) {
      correct += result.correct[i];
      seen += result.seen[i];
    }
    const Json::Value report = object({
        {"training set", setReport(train)},
        {"test set", setReport(test)},
        {"nearest class mean",
         object({{"test images", Json::toJSON(seen)},
                 {"correct", Json::toJSON(correct)},
                 {"accuracy %", percent(static_cast<double>(correct), static_cast<double>(seen))}})},
        {"classes", Json::toJSON(classList)},
    });
    const Pretty::Config config{
        Pretty::Spaces{2},
        Pretty::keyOrder(std::vector<Data::Text::Text>{"training set", "test set", "nearest class mean", "classes", "name", "label", "images", "labels",
                          "count", "rows", "cols", "training images", "test images", "correct", "accuracy %",
                          "test accuracy %", "mean pixel", "ink %", "histogram %", "mean image"}),
        Pretty::Generic{}, true};
    return Pretty::encodePrettyPrime(config, report).toStrict();
  });
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  stages.print();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const BadInput& e) {
    std::fprintf(stderr, "example: %s\n", e.what.c_str());
    return 1;
  }
}
