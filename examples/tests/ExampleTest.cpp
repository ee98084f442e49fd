// The example program run on small data sets made here: its report, and
// what it says of bad files.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <Data/IDX.hpp>
#include <Data/Vector/Unboxed.hpp>

namespace example_test {

namespace {

namespace fs = std::filesystem;
using Data::IDX::IDXData;
using Data::IDX::IDXInts;
using Data::IDX::IDXLabels;
using Platform::Int;
namespace U = Data::Vector::Unboxed;

// The exit code when the program exited normally, otherwise -1, with everything it wrote to
// standard output and standard error.
struct Outcome {
  int status;
  std::string out, err;
};

// Each test gets a fresh scratch directory; run starts the example program through the shell,
// sends both of its output streams to files in that directory and reads them back.
class ExampleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep concurrent test processes and the tests of one run
    // apart; removing first clears whatever an earlier run left behind.
    dir_ = fs::temp_directory_path() / ("example-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const fs::path& p, const std::string& bytes) const { std::ofstream(p, std::ios::binary) << bytes; }
  void writeGzip(const fs::path& p, const std::string& bytes) const {
    gzFile f = gzopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    gzclose(f);
  }

  // limitKiB > 0: the program runs with that much address space at most.
  Outcome run(const std::vector<std::string>& args, long limitKiB = 0) const {
    // ulimit -v counts in KiB and limits the virtual memory of this shell and of the program it
    // starts, so the limit holds for this one command only.
    std::string cmd = limitKiB > 0 ? "ulimit -v " + std::to_string(limitKiB) + "; " : "";
    cmd += EXAMPLE_PATH;
    // Each argument is single-quoted so the shell passes it as one word, spaces included.
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    const int status = std::system(cmd.c_str());
    // A program killed by a signal gives -1, which matches none of the statuses 0, 1 or 2 the
    // tests expect.
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path dir_;
};

// 4 x 4 images of three classes: the top half lit (class 0), the bottom half
// (class 1), the left half (class 2), with a little noise. Image i is of
// class i mod 3.
std::string images(Int count, Int noise) {
  std::vector<Int> px;
  for (Int i = 0; i < count; ++i)
    for (Int r = 0; r < 4; ++r)
      for (Int c = 0; c < 4; ++c) {
        const bool lit = i % 3 == 0 ? r < 2 : i % 3 == 1 ? r >= 2 : c < 2;
        // With noise 20, lit pixels are 200 to 219, all in the 32-value histogram bin 192..223,
        // and dark pixels are 0 to 19, in bin 0; the histogram check of the first test relies on
        // this.
        px.push_back(lit ? 200 + (i * 7 + r + c) % noise : (i + r * c) % noise);
      }
  // The encoded file is a 16-byte header (4 bytes, then three 4-byte dimensions) and one byte per
  // pixel: 12 images give 16 + 192 = 208 bytes.
  const IDXData d = IDXInts{Data::IDX::IDXUnsignedByte, U::fromList<Int>({count, 4, 4}), U::fromList<Int>(px)};
  return Data::IDX::encodeIDX(d).toStrict();
}
std::string labels(Int count) {
  std::vector<Int> ls;
  // Labels follow the same i mod 3 rule as images, so each image's label is its true class.
  for (Int i = 0; i < count; ++i) ls.push_back(i % 3);
  return Data::IDX::encodeIDXLabels(IDXLabels{U::fromList<Int>(ls)}).toStrict();
}

TEST_F(ExampleRun, ReportsClassStatisticsAndNearestMeanAccuracy) {
  // The training images gzip'd, the rest plain: the example reads both.
  writeGzip(dir_ / "train-images.gz", images(12, 20));
  write(dir_ / "train-labels", labels(12));
  write(dir_ / "test-images", images(6, 30));
  write(dir_ / "test-labels", labels(6));
  const Outcome r = run({(dir_ / "train-images.gz").string(), (dir_ / "train-labels").string(),
                     (dir_ / "test-images").string(), (dir_ / "test-labels").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report["training set"]["count"], 12);
  EXPECT_EQ(report["training set"]["rows"], 4);
  EXPECT_EQ(report["test set"]["count"], 6);
  EXPECT_EQ(report["nearest class mean"]["correct"], 6);
  EXPECT_EQ(report["nearest class mean"]["accuracy %"], 100.0);
  ASSERT_EQ(report["classes"].size(), 3u);
  const auto& first = report["classes"][0];
  // Not Fashion-MNIST's shape: classes are named by their labels.
  EXPECT_EQ(first["name"], "class 0");
  EXPECT_EQ(first["training images"], 4);
  EXPECT_EQ(first["test images"], 2);
  // Half of each image is lit (200 and up), half dark (below 32).
  EXPECT_EQ(first["histogram %"], nlohmann::json::parse("[50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 50.0, 0.0]"));
  EXPECT_EQ(first["mean image"].size(), 4u);
  // Block size is 1 for 4 x 4 images; at row 0, column 0 the class-0 mean is 201.5, and 201.5 /
  // 256 * 10 is about 7.87, which picks ramp index 7, '#'.
  EXPECT_EQ(first["mean image"][0], "####");
  EXPECT_EQ(first["mean image"][3], "    ");
  // Every stage's time goes to standard error.
  EXPECT_NE(r.err.find("nearest class mean on the test set"), std::string::npos) << r.err;

  // Two paths: the training set is also the test set.
  const Outcome same = run({(dir_ / "train-images.gz").string(), (dir_ / "train-labels").string()});
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(nlohmann::json::parse(same.out)["nearest class mean"]["test images"], 12);
}

TEST_F(ExampleRun, SaysWhatIsWrongWithABadFile) {
  const std::string good = images(12, 20);
  write(dir_ / "images", good);
  write(dir_ / "labels", labels(12));
  // Dropping 5 bytes from the 208 leaves 187 after the 16-byte header, the count the expected
  // message names.
  write(dir_ / "short", good.substr(0, good.size() - 5));
  write(dir_ / "labels-11", labels(11));
  write(dir_ / "type", std::string("\0\0\x0a\x01\0\0\0\x01\x07", 9));
  // Type 0d with one dimension of 1 and four content bytes passes the header check, so the
  // rejection comes later, from the type and shape check of the decoded data.
  write(dir_ / "floats", std::string("\0\0\x0d\x01\0\0\0\x01\0\0\0\0", 12));
  write(dir_ / "text", "hello, world\n");
  // A gzip header followed by bytes that are no valid deflate block, 26 bytes in all.
  write(dir_ / "broken.gz", std::string("\x1f\x8b\x08\x00\0\0\0\0\0\x03garbage-and-more", 26));
  const std::string d = dir_.string() + "/";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{d + "absent", d + "labels"}, d + "absent: cannot open: No such file or directory"},
      {{d, d + "labels"}, d + ": is a folder, not an IDX file"},
      {{d + "short", d + "labels"},
       d + "short: is cut short: its header declares 12 x 4 x 4 elements of 1 byte(s), but only 187 bytes follow it"},
      {{d + "type", d + "labels"}, d + "type: byte 3 is 0a, which is no IDX element type (08, 09, 0b, 0c, 0d or 0e)"},
      {{d + "text", d + "labels"}, d + "text: is not an IDX file: it starts with 68 65, an IDX file with 00 00"},
      {{d + "floats", d + "labels"},
       d + "floats: holds IDXFloat data of shape [1]; images are IDXUnsignedByte data of shape [count,rows,cols]"},
      {{d + "labels", d + "images"},
       d + "labels: holds IDXUnsignedByte data of shape [12]; images are IDXUnsignedByte data of shape [count,rows,cols]"},
      {{d + "images", d + "images"}, d + "images: is not a label file: it starts 00 00 08 03, a label file 00 00 08 01"},
      {{d + "images", d + "labels-11"}, d + "labels-11: holds 11 labels for the 12 images of " + d + "images"},
      {{d + "broken.gz", d + "labels"}, d + "broken.gz: cannot be decompressed: invalid block type"},
  };
  // Every case must fail with status 1, print only the prefixed message on standard error and
  // write nothing to standard output, since main catches the error before any report is written.
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "example: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Three paths are neither 0, 2 nor 4, so the usage line is printed and the status is 2.
  EXPECT_EQ(run({"one", "two", "three"}).status, 2);
}

// A gzip file ends with the size of its content, which only the file vouches
// for: a few damaged bytes that claim 4 GiB are read in a few kilobytes.
TEST_F(ExampleRun, AGzipFileIsNotBelievedAboutItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the checkers reserve more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the checkers reserve more address space than the limit allows";
#endif
#endif
  write(dir_ / "labels", labels(1));
  // The last four bytes state a content size of 2^32 - 1; since 26 is less than (2^32 - 1) / 1032,
  // the program's buffer is capped at 26 x 1032 = 26832 bytes.
  write(dir_ / "claims.gz", std::string("\x1f\x8b\x08\x00\0\0\0\0\0\x03garbage-and-\xff\xff\xff\xff", 26));
  const std::string d = dir_.string() + "/";
  // 1 << 20 KiB is 1 GiB of address space, too little for a buffer of the stated 4 GiB, so
  // reaching the decompression error shows the stated size was capped.
  const Outcome r = run({d + "claims.gz", d + "labels"}, 1L << 20);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "example: " + d + "claims.gz: cannot be decompressed: invalid block type\n");
}

}  // namespace

}  // namespace example_test
