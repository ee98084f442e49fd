#pragma once
// The names of the classes, for reflection.
#include <string_view>

#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

inline namespace Reflection {

// The name of a class: class name and module.
struct ClassRep {
  std::string_view name;
  std::string_view module;
};

template <template <class> class C>
inline constexpr ClassRep classRep{};
template <>
inline constexpr ClassRep classRep<Unisect>{"Unisect", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Align>{"Align", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Unalign>{"Unalign", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Zip>{"Zip", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Repeat>{"Repeat", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Unzip>{"Unzip", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<UnisectWithIndex>{"UnisectWithIndex", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<ZipWithIndex>{"ZipWithIndex", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<RepeatWithIndex>{"RepeatWithIndex", "Data.Unisect.Internal"};

}  // namespace Reflection

}  // namespace Data::Unisect::Internal
