/*
 * Checks that Platform::Optional keeps plain payloads trivially copyable and the same size as
 * std::optional, while payloads with their own copy or move rules keep those rules. Counted tracks
 * its live objects in a shared static counter. One table-driven test runs each copy, move, emplace
 * and reset path on a pair of optionals, then compares their contents and the counter.
 */
#include <Platform/Optional.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace optional_test {

namespace {

using Platform::Optional;

// Plain values stay plain bytes: stream states holding them copy as cheaply
// as with std::optional.
static_assert(std::is_trivially_copyable_v<Optional<int>>);
static_assert(std::is_trivially_copyable_v<Optional<const int*>>);
static_assert(sizeof(Optional<long>) == sizeof(std::optional<long>));
static_assert(!std::is_trivially_copyable_v<Optional<std::string>>);
static_assert(!std::is_copy_constructible_v<Optional<std::unique_ptr<int>>>);
static_assert(std::is_nothrow_move_constructible_v<Optional<std::unique_ptr<int>>>);

// A value that counts how many of its kind are alive.
struct Counted {
  static inline int alive = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++alive; }
  Counted(const Counted& o) : text(o.text) { ++alive; }
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++alive; }
  // Assignment reuses an existing object, so it leaves alive unchanged; only the constructors and
  // the destructor change the count.
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) = default;
  ~Counted() { --alive; }
};

// Whether each of a and b holds a value, and which.
std::string contents(const Optional<Counted>& a, const Optional<Counted>& b) {
  return (a ? a->text : "-") + "/" + (b ? b->text : "-");
}

TEST(PlatformOptional, EveryWayOfSettingAndClearingKeepsOneLiveValuePerFullOptional) {
  struct Case {
    const char* name;
    void (*run)(Optional<Counted>& a, Optional<Counted>& b);
    std::string expected;  // a/b afterwards
  };
  // In the move cases the moved-from b stays full, so its text, which these expectations take to
  // be empty, shows as nothing after the slash rather than "-".
  const Case cases[] = {
      {"copy full over full", [](auto& a, auto& b) { a = b; }, "y/y"},
      {"copy full over empty", [](auto& a, auto& b) { a.reset(), a = b; }, "y/y"},
      {"copy empty over full", [](auto& a, auto& b) { b.reset(), a = b; }, "-/-"},
      {"move full over full", [](auto& a, auto& b) { a = std::move(b); }, "y/"},
      {"move full over empty", [](auto& a, auto& b) { a = std::nullopt, a = std::move(b); }, "y/"},
      {"move empty over full", [](auto& a, auto& b) { b = Optional<Counted>(), a = std::move(b); }, "-/-"},
      {"emplace over full", [](auto& a, auto&) { a.emplace("z"); }, "z/y"},
      {"emplace after reset", [](auto& a, auto&) { a.reset(), a.emplace("z"); }, "z/y"},
      {"reset twice", [](auto& a, auto&) { a.reset(), a.reset(); }, "-/y"},
      {"copy constructed", [](auto& a, auto& b) { Optional<Counted> c(b); a = c; }, "y/y"},
      {"move constructed", [](auto& a, auto& b) { Optional<Counted> c(std::move(b)); a = std::move(c); }, "y/"},
      {"constructed empty", [](auto& a, auto&) { Optional<Counted> c(a); c.reset(); a = Optional<Counted>(c); }, "-/y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Optional<Counted> a(Counted("x"));
      Optional<Counted> b(std::in_place, "y");
      c.run(a, b);
      EXPECT_EQ(contents(a, b), c.expected);
      // Each full optional owns exactly one Counted, so the count must equal the number of full
      // ones; a leaked or doubly destroyed payload would show here.
      EXPECT_EQ(Counted::alive, int(a.has_value()) + int(b.has_value()));
    }
    // Once a and b leave scope, every payload, including those of the temporaries named c, must be
    // gone, so each case starts again from zero.
    EXPECT_EQ(Counted::alive, 0);
  }
}

TEST(PlatformOptional, AnEmptiedOptionalOfAPlainValueCopiesAsEmpty) {
  Optional<long> a(7);
  Optional<long> b = a;
  a = std::nullopt;
  // c copies a after it was emptied, so it must read as empty even though a once held 7.
  const Optional<long> c = a;
  EXPECT_FALSE(c.has_value());
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, 7);
  EXPECT_EQ(b.emplace(9), 9);
  // Dereferencing an rvalue optional still yields the value that emplace just set.
  EXPECT_EQ(*std::move(b), 9);
}

}  // namespace

}  // namespace optional_test
