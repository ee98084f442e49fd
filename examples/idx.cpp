// libcubefile in one call: the shape and first row of an IDX file.
//   idx FILE   (an uncompressed IDX data file)
#include <cstdio>

#include <Data/IDX.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::optional<Data::IDX::IDXData> d = Data::IDX::decodeIDXFile(argv[1]).get();
  if (!d) {
    std::fprintf(stderr, "%s: not an IDX data file\n", argv[1]);
    return 1;
  }
  std::printf("%s of shape %s\n", Platform::show(Data::IDX::Internal::idxType(*d)).c_str(),
              Platform::show(Data::IDX::Internal::idxDimensions(*d)).c_str());
}
