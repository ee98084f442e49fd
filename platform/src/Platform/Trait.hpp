#pragma once
// Helpers for class traits.
namespace Platform {

// False for every argument, but only once the arguments are known: a
// static_assert on it fires when the template holding it is instantiated,
// not when it is parsed. For the slots of an unspecialised trait.
template <class...>
inline constexpr bool dependentFalse = false;

}  // namespace Platform
