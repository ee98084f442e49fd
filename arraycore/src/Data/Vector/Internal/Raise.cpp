/*
 * Bodies of the cold raisers declared in Raise.hpp. Each pushes its module entry at `own` onto the
 * given chain and passes the result to the matching Check::detail failure. The Under forms first
 * build a one-entry chain, and the materialiser errors compose their message and raise an internal
 * error.
 */
#include <Data/Vector/Internal/Raise.hpp>

#include <string>

namespace Data::Vector::Internal {

[[gnu::cold]] void failIndex(const CallStack& chain, const SrcLoc& own, Int i, Int n) {
  Check::detail::failIndex(chain.push("checkIndex", own), i, n);
}

[[gnu::cold]] void failSlice(const CallStack& chain, const SrcLoc& own, Int i, Int m, Int n) {
  Check::detail::failSlice(chain.push("checkSlice", own), i, m, n);
}

[[gnu::cold]] void failLength(const CallStack& chain, const SrcLoc& own, Int n) {
  Check::detail::failLength(chain.push("checkLength", own), n);
}

[[gnu::cold]] void failCheck(const CallStack& chain, const SrcLoc& own, std::string_view message) {
  Check::detail::failCheck(chain.push("check", own), message);
}

// The chain reads fn at bottom, then checkIndex at own, then the check's own entries; no caller's
// chain is involved.
[[gnu::cold]] void failIndexUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int i, Int n) {
  failIndex(CallStack().push(fn, bottom), own, i, n);
}

[[gnu::cold]] void failSliceUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int i, Int m, Int n) {
  failSlice(CallStack().push(fn, bottom), own, i, m, n);
}

[[gnu::cold]] void failLengthUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int n) {
  failLength(CallStack().push(fn, bottom), own, n);
}

namespace {
[[noreturn]] void materialiserError(std::string_view module, std::string_view op, const SrcLoc& at,
                                    std::string_view what, Int k) {
  // The message is module, '.', op, then what and k: module M, op f and k 4 give "M.f", then what,
  // then "4".
  std::string text(module);
  text += '.';
  text += op;
  text += what;
  text += std::to_string(k);
  Check::internalError(CallStack().push("internalError", at), text);
}
}  // namespace

[[gnu::cold]] void failOverfilled(std::string_view module, std::string_view op, const SrcLoc& at, Int n) {
  materialiserError(module, op, at, ": the bundle yields more elements than its size hint of ", n);
}

[[gnu::cold]] void failStreamTooLong(std::string_view module, std::string_view op, const SrcLoc& at, Int n) {
  materialiserError(module, op, at, ": the stream yields more elements than the array's length of ", n);
}

}  // namespace Data::Vector::Internal
