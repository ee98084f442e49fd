#pragma once
// Helpers for class traits.
//
// The primary template of a trait is a marker: it declares
// `using Unspecialised = void;` and nothing else, so a concept over the trait
// is simply false for a type without an implementation, and a client can ask.
// The operation that needs the implementation says which trait to specialise.
namespace Platform {

// False for every argument, but only once the arguments are known: a
// static_assert on it fires when the template holding it is instantiated,
// not when it is parsed.
template <class...>
inline constexpr bool dependentFalse = false;

// The base of a marker primary template.
struct Marker {
  using Unspecialised = void;
};

// True when Trait is an implementation rather than the marker.
template <class Trait>
concept Specialised = !requires { typename Trait::Unspecialised; };

}  // namespace Platform
