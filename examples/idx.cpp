// libcubefile in one call: the shape and first row of an IDX file.
//   idx FILE   (an uncompressed IDX data file)
#include <cstdio>

#include <Data/IDX.hpp>
#include <Platform/Error.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::optional<Data::IDX::IDXData> d;
  try {
    d = Data::IDX::decodeIDXFile(argv[1]).get();
  } catch (const Platform::Error& e) {  // the file cannot be opened
    std::fprintf(stderr, "%s\n", e.message().c_str());
    return 1;
  }
  if (!d) {
    std::fprintf(stderr, "%s: not an IDX data file\n", argv[1]);
    return 1;
  }
  std::printf("%s of shape %s\n", Platform::show(Data::IDX::Internal::idxType(*d)).c_str(),
              Platform::show(Data::IDX::Internal::idxDimensions(*d)).c_str());
}
