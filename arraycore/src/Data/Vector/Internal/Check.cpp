/*
 * Builds the failure messages of the index, slice and length checks and raises them. Each fail
 * function pushes its check's entries on the caller's chain, then passes the message to
 * checkError, which pushes `error` and raises; kind Internal instead goes through internalError,
 * which puts a two-line banner first.
 */
#include <Data/Vector/Internal/Check.hpp>

#include <string>

#include <Platform/Error.hpp>

namespace Data::Vector::Internal::Check {

// Digits come from std::to_string, so i = 5, n = 3 gives "index out of bounds (5,3)", and a
// negative i keeps its minus sign.
std::string checkIndex_msgHash(Int i, Int n) {
  std::string s = "index out of bounds (";
  s += std::to_string(i);
  s += ',';
  s += std::to_string(n);
  s += ')';
  return s;
}

std::string checkSlice_msgHash(Int i, Int m, Int n) {
  std::string s = "invalid slice (";
  s += std::to_string(i);
  s += ',';
  s += std::to_string(m);
  s += ',';
  s += std::to_string(n);
  s += ')';
  return s;
}

std::string checkLength_msgHash(Int n) { return "negative length " + std::to_string(n); }

// Forces i, then m, then n, each once, before any text is built.
std::string checkSlice_msg(const Platform::Lazy<Int>& i, const Platform::Lazy<Int>& m, const Platform::Lazy<Int>& n) {
  const Int iv = i.get();
  const Int mv = m.get();
  const Int nv = n.get();
  return checkSlice_msgHash(iv, mv, nv);
}

[[gnu::cold]] void checkError(const CallStack& chain, Checks kind, std::string_view message) {
  // internalError never returns, so kind Internal leaves here with `internalError` pushed and
  // never reaches the `error` push below.
  if (kind == Checks::Internal) internalError(chain.push("internalError", site::internalErrorInCheckError), message);
  Platform::raise(std::string(message), chain.push("error", site::errorInCheckError));
}

[[gnu::cold]] void internalError(const CallStack& chain, std::string_view message) {
  std::string text = "*** Internal error in package arraycore ***\n*** Please submit a bug report at ";
  text += issueTracker;
  text += '\n';
  text += message;
  text += '\n';
  Platform::raise(std::move(text), chain.push("error", site::errorInInternalError));
}

namespace detail {

// The chain grows by `check`, then `checkError`, then `error` inside checkError; kind Bounds keeps
// it off the internalError path.
[[gnu::cold]] void failIndex(const CallStack& chain, Int i, Int n) {
  checkError(chain.push("check", site::checkInCheckIndex).push("checkError", site::checkErrorInCheck), Checks::Bounds,
             checkIndex_msgHash(i, n));
}

[[gnu::cold]] void failSlice(const CallStack& chain, Int i, Int m, Int n) {
  checkError(chain.push("check", site::checkInCheckSlice).push("checkError", site::checkErrorInCheck), Checks::Bounds,
             checkSlice_msgHash(i, m, n));
}

[[gnu::cold]] void failLength(const CallStack& chain, Int n) {
  checkError(chain.push("check", site::checkInCheckLength).push("checkError", site::checkErrorInCheck), Checks::Bounds,
             checkLength_msgHash(n));
}

// Unlike the three above, this pushes no `check` entry, so a failed guarded check carries only
// `checkError` and `error`.
[[gnu::cold]] void failCheck(const CallStack& chain, std::string_view message) {
  checkError(chain.push("checkError", site::checkErrorInCheck), Checks::Bounds, message);
}

}  // namespace detail

}  // namespace Data::Vector::Internal::Check
