// The arithmetic, search, order and text operations of each family at the
// element types clients hold (bytes, short and unsigned integers, floating
// point, truth values), written as a client writes them: the narrow types
// are where a conversion inside an operation would show. Compiled only,
// never run.
#include <cstdint>
#include <string_view>

#include <Data/Vector.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace client_element_types {

using Platform::Int;

template <template <class> class V, class T>
void numeric() {
  namespace G = Data::Vector::Generic;
  const V<T> v = G::enumFromN<V<T>>(T{1}, 4);
  const V<T> w = G::enumFromStepN<V<T>>(T{0}, T{2}, 3);
  (void)G::enumFromTo<V<T>>(T{1}, T{9});
  (void)G::enumFromThenTo<V<T>>(T{1}, T{3}, T{9});
  (void)G::sum(v);
  (void)G::product(v);
  (void)G::maximum(v);
  (void)G::minimum(v);
  (void)G::maxIndex(v);
  (void)G::minIndex(v);
  (void)G::elemIndex(T{2}, v);
  (void)G::elem(T{2}, v);
  (void)G::map([](T x) { return x; }, v);
  (void)G::zipWith([](T x, T) { return x; }, v, w);
  (void)G::foldlPrime([](T acc, T) { return acc; }, T{0}, v);
  (void)G::scanl([](T acc, T) { return acc; }, T{0}, v);
  (void)G::replicate<V<T>>(3, T{7});
  (void)(v == w);
  (void)(v <=> w);
  (void)Platform::show(v);
  (void)Platform::readsPrec<V<T>>(0, std::string_view("[1,2]"));
}

template <class T>
using Unboxed = Data::Vector::Unboxed::Vector<T>;
template <class T>
using Primitive = Data::Vector::Primitive::Vector<T>;
template <class T>
using Storable = Data::Vector::Storable::Vector<T>;
template <class T>
using Boxed = Data::Vector::Vector<T>;

void calls() {
  numeric<Unboxed, std::uint8_t>();
  numeric<Unboxed, std::int16_t>();
  numeric<Unboxed, std::uint32_t>();
  numeric<Unboxed, std::uint64_t>();
  numeric<Unboxed, float>();
  numeric<Unboxed, double>();
  numeric<Primitive, std::uint8_t>();
  numeric<Primitive, float>();
  numeric<Storable, std::int8_t>();
  numeric<Storable, std::uint16_t>();
  numeric<Boxed, std::uint8_t>();
  namespace U = Data::Vector::Unboxed;
  const U::Vector<bool> bs = U::replicate(3, true);
  (void)U::and_(bs);
  (void)U::or_(bs);
  (void)Platform::show(bs);
}

}  // namespace client_element_types
