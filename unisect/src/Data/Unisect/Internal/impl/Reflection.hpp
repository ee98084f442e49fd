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

// A class of this module, by its name.
constexpr ClassRep internalClass(std::string_view name) { return {name, "Data.Unisect.Internal"}; }

template <template <class> class C>
inline constexpr ClassRep classRep{};
template <>
inline constexpr ClassRep classRep<Unisect> = internalClass("Unisect");
template <>
inline constexpr ClassRep classRep<Align> = internalClass("Align");
template <>
inline constexpr ClassRep classRep<Unalign> = internalClass("Unalign");
template <>
inline constexpr ClassRep classRep<Zip> = internalClass("Zip");
template <>
inline constexpr ClassRep classRep<Repeat> = internalClass("Repeat");
template <>
inline constexpr ClassRep classRep<Unzip> = internalClass("Unzip");
template <>
inline constexpr ClassRep classRep<UnisectWithIndex> = internalClass("UnisectWithIndex");
template <>
inline constexpr ClassRep classRep<ZipWithIndex> = internalClass("ZipWithIndex");
template <>
inline constexpr ClassRep classRep<RepeatWithIndex> = internalClass("RepeatWithIndex");

}  // namespace Reflection

}  // namespace Data::Unisect::Internal
