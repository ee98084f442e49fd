#pragma once
// Call-site chains: the list of call sites that led to an error, innermost
// first. A chain is empty, an entry pushed on a chain, or frozen; pushing on a
// frozen chain gives it back unchanged.
#include <arraycore_export.h>

#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A source span: package, module, file (without extension) and the start and
// end positions. Fixed records of the library are constexpr values of this.
struct SrcLoc {
  std::string_view package;
  std::string_view module;
  std::string_view file;
  int startLine = 0;
  int startCol = 0;
  int endLine = 0;
  int endCol = 0;

  friend constexpr bool operator==(const SrcLoc&, const SrcLoc&) = default;
};

// One entry of a chain: the function called, and where it was called from.
struct CallSite {
  std::string function;
  SrcLoc loc;
  // Owns the texts of a location captured at run time (a caller's
  // std::source_location), so that the views above stay valid.
  std::shared_ptr<const std::string> ownedFile;

  friend bool operator==(const CallSite& a, const CallSite& b) { return a.function == b.function && a.loc == b.loc; }
};

class ARRAYCORE_API CallStack {
 public:
  // The empty chain.
  CallStack() = default;

  // A chain of one entry for a caller's own location, as captured by
  // std::source_location::current() at the call.
  static CallStack fromCaller(std::string_view function, const std::source_location& where);

  // `entry` pushed on this chain; this chain itself when it is frozen.
  [[nodiscard]] CallStack push(std::string_view function, const SrcLoc& loc) const;
  [[nodiscard]] CallStack push(CallSite site) const;

  // This chain, frozen: every later push leaves it as it is.
  [[nodiscard]] CallStack freeze() const;

  bool frozen() const noexcept { return frozen_; }
  bool empty() const noexcept { return !node_; }

  // The entries, innermost first.
  std::vector<CallSite> entries() const;

  // One line per entry: "  fn, called at file:line:col in package:module".
  std::string render() const;

  friend bool operator==(const CallStack& a, const CallStack& b) { return a.frozen_ == b.frozen_ && a.entries() == b.entries(); }

 private:
  struct Node {
    CallSite site;
    std::shared_ptr<const Node> next;
  };
  std::shared_ptr<const Node> node_;
  bool frozen_ = false;
};

}  // namespace Platform
