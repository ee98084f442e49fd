#pragma once
// The unit value, apart from the contexts that give it, so that the text
// forms can show and read it.

namespace Platform {

// The unit value: the result of an action that gives nothing.
struct Unit {
  friend constexpr bool operator==(Unit, Unit) noexcept { return true; }
  friend constexpr auto operator<=>(Unit, Unit) noexcept = default;
};

}  // namespace Platform
