// The library's one compiled unit: the align and zip classes are templates,
// so this checks that the module headers compile inside the library.
#include <Data/Align.hpp>
#include <Data/Unisect.hpp>
#include <Data/Unisect/Package.hpp>
#include <Data/Zip.hpp>
