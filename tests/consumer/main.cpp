/*
 * Shows an exact bundle size of two and exits 0 only when its text reads "Exact 2".
 */
#include <Data/Vector/Fusion/Bundle/Size.hpp>

int main() {
  namespace Size = Data::Vector::Fusion::Bundle::Size;
  return Size::show(Size::Exact(Platform::Int{2})) == "Exact 2" ? 0 : 1;
}
