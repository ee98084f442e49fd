#pragma once
// Call-site chains as plain data, so tests compare them field by field with
// the literal numbers they expect.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>
#include <Platform/Show.hpp>

namespace chains {

struct Entry {
  std::string function, package, module, file;
  int startLine, startCol, endLine, endCol;
  friend bool operator==(const Entry&, const Entry&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << e.function << " @ " << e.package << ':' << e.module << ':' << e.file << ' ' << e.startLine << ':'
            << e.startCol << '-' << e.endLine << ':' << e.endCol;
}

inline std::vector<Entry> entriesOf(const Platform::CallStack& chain) {
  std::vector<Entry> out;
  for (const auto& s : chain.entries())
    out.push_back({s.function, std::string(s.loc.package), std::string(s.loc.module), std::string(s.loc.file),
                   s.loc.startLine, s.loc.startCol, s.loc.endLine, s.loc.endCol});
  return out;
}

// An entry of one of the array library's own modules: "Data.Vector.Generic"
// lives in the file "src/Data/Vector/Generic".
inline Entry arraycoreSite(const std::string& function, const std::string& module, int sl, int sc, int el, int ec) {
  std::string file = "src/" + module;
  for (char& c : file)
    if (c == '.') c = '/';
  return {function, "arraycore-0.1.0.0", module, file, sl, sc, el, ec};
}

// A maker of the entries of one of the library's modules:
// siteIn(module)(function, start line, start column, end line, end column).
inline auto siteIn(std::string module) {
  return [module = std::move(module)](const std::string& function, int sl, int sc, int el, int ec) {
    return arraycoreSite(function, module, sl, sc, el, ec);
  };
}

// `error` and `checkError` of the check module, innermost first, then the
// entries below them: the chain of every failing check.
inline std::vector<Entry> checkErrorThen(const std::vector<Entry>& below) {
  std::vector<Entry> out = {arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                            arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27)};
  out.insert(out.end(), below.begin(), below.end());
  return out;
}

// An entry of the element stream's module, and of the bundle module.
inline Entry streamSite(const std::string& function, int sl, int sc, int el, int ec) {
  return {function, "arraystream-0.1.0.0", "Data.Stream.Monadic", "src/Data/Stream/Monadic", sl, sc, el, ec};
}
inline Entry bundleSite(const std::string& function, int sl, int sc, int el, int ec) {
  return arraycoreSite(function, "Data.Vector.Fusion.Bundle.Monadic", sl, sc, el, ec);
}

// The two entries of an empty-array fold error, innermost first: `error` of
// the stream layer at line errLine, columns 27 to 32, then the bundle fold.
inline std::vector<Entry> emptyFoldChain(int errLine, const std::string& fold, int foldLine, int foldC1, int foldC2) {
  return {streamSite("error", errLine, 27, errLine, 32), bundleSite(fold, foldLine, foldC1, foldLine, foldC2)};
}

// The chain of a failing index check: `error`, `checkError` and `check` of
// the check module, innermost first, then the entries below them.
inline std::vector<Entry> indexCheckChain(const std::vector<Entry>& below) {
  std::vector<Entry> out = {
      arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
      arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
      arraycoreSite("check", "Data.Vector.Internal.Check", 119, 5, 119, 10),
  };
  out.insert(out.end(), below.begin(), below.end());
  return out;
}

// A caller's chain of two entries, pushed outer first, and the entries it
// contributes to a failure chain, innermost first.
inline const Platform::SrcLoc userOuter{"user-1.0", "User.Outer", "src/User/Outer", 7, 3, 7, 20};
inline const Platform::SrcLoc userInner{"user-1.0", "User.Inner", "src/User/Inner", 41, 9, 41, 15};
inline Platform::CallStack pushedChain() {
  return Platform::CallStack().push("outer", userOuter).push("inner", userInner);
}
inline const std::vector<Entry> pushedEntries = {
    {"inner", "user-1.0", "User.Inner", "src/User/Inner", 41, 9, 41, 15},
    {"outer", "user-1.0", "User.Outer", "src/User/Outer", 7, 3, 7, 20},
};

// The error f raises; a test failure when it raises none.
template <class F>
Platform::Error raisedBy(F&& f) {
  try {
    f();
  } catch (const Platform::Error& e) {
    return e;
  }
  ADD_FAILURE() << "expected an error";
  return Platform::Error("", Platform::CallStack());
}

// What f gives, as text: its result shown, or the message of the error it
// raises; an int it throws (a test's own failing value) reads as `thrown`.
template <class F>
std::string outcomeOf(F&& f, const std::string& thrown) {
  try {
    return Platform::show(f());
  } catch (int) {
    return thrown;
  } catch (const Platform::Error& e) {
    return e.message();
  }
}

// A call and what it must give, as outcomeOf reads it.
template <class R>
struct Outcome {
  const char* what;
  std::function<R()> run;
  std::string expected;
};
template <class R, std::size_t N>
void expectOutcomes(const Outcome<R> (&rows)[N], const std::string& thrown) {
  for (const Outcome<R>& r : rows) EXPECT_EQ(outcomeOf(r.run, thrown), r.expected) << r.what;
}

// A call that must fail, with the message and the whole chain it must carry.
struct Failure {
  const char* name;
  std::function<void()> run;
  std::string message;
  std::vector<Entry> chain;
};

// Each case fails with its message and chain.
inline void expectFailures(const std::vector<Failure>& cases) {
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(entriesOf(e.callStack()), c.chain);
  }
}

}  // namespace chains
