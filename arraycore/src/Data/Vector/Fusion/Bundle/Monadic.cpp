/*
 * Builds the errors that bundle consumers raise: the empty-stream error for each EndedEarly
 * operation, the negative-index error of !!, and the vector-too-large failure of the checked
 * enumerations. Each EndedEarly value picks an earlyEnds entry giving the operation's name, its
 * site and its error's site, and fixedChain turns that entry into a two-frame chain.
 * endedEarlyChain and endedEarlyError build all eight chains and errors once, on first use, and
 * hand out references. vectorTooLarge instead extends the caller's chain with the chosen variant's
 * frames.
 */
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include <array>
#include <string>
#include <vector>

#include <Data/Vector/Internal/Check.hpp>
#include <Platform/Error.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace {

using Platform::CallStack;
using Platform::SrcLoc;

struct EarlyEnd {
  SrcLoc error;
  std::string_view function;
  SrcLoc at;
};

// Indexed by EndedEarly.
constexpr std::array<EarlyEnd, 8> earlyEnds{{
    {site::inStream(353, 44, 353, 49), "init", site::inBundle(277, 51, 277, 57)},
    {site::inStream(373, 41, 373, 46), "tail", site::inBundle(282, 51, 282, 57)},
    {site::inStream(274, 27, 274, 32), "head", site::inBundle(244, 8, 244, 14)},
    {site::inStream(289, 27, 289, 32), "last", site::inBundle(249, 8, 249, 14)},
    {site::inStream(314, 39, 314, 44), "!!", site::inBundle(255, 19, 255, 23)},
    {site::inStream(947, 27, 947, 32), "foldl1M", site::inBundle(566, 13, 566, 22)},
    {site::inStream(995, 27, 995, 32), "foldl1M'", site::inBundle(597, 14, 597, 24)},
    {site::inStream(1036, 27, 1036, 32), "foldr1M", site::inBundle(622, 13, 622, 22)},
}};

// The function's frame is pushed first and the error frame second, so the chain names the
// operation and then its error site.
CallStack fixedChain(std::string_view function, const SrcLoc& at, const SrcLoc& error) {
  return CallStack().push(function, at).push("error", error);
}

struct Variant {
  SrcLoc len;
  SrcLoc check;
};
// Indexed by CheckedEnum.
constexpr std::array<Variant, 5> variants{{
    {site::lenInEnumFromToInt, site::checkInEnumFromToInt},
    {site::lenInEnumFromToIntlike, site::checkInEnumFromToIntlike},
    {site::lenInEnumFromToBigWord, site::checkInEnumFromToBigWord},
    {site::lenInEnumFromToBigInt, site::checkInEnumFromToBigInt},
    {site::lenInEnumFromToDouble, site::checkInEnumFromToDouble},
}};

}  // namespace

const CallStack& endedEarlyChain(EndedEarly op) {
  static const std::array<CallStack, 8> chains = [] {
    std::array<CallStack, 8> out;
    for (std::size_t k = 0; k < earlyEnds.size(); ++k)
      out[k] = fixedChain(earlyEnds[k].function, earlyEnds[k].at, earlyEnds[k].error);
    return out;
  }();
  // op must be one of the eight EndedEarly values, because the cast indexes the array with no
  // range check.
  return chains[static_cast<std::size_t>(op)];
}

const Platform::Error& endedEarlyError(EndedEarly op) {
  static const std::vector<Platform::Error> errors = [] {
    std::vector<Platform::Error> out;
    for (std::size_t k = 0; k < earlyEnds.size(); ++k)
      out.emplace_back(std::string(Data::Stream::Monadic::emptyStreamMessage), endedEarlyChain(static_cast<EndedEarly>(k)));
    return out;
  }();
  return errors[static_cast<std::size_t>(op)];
}

// Throwing the const reference copies the stored error into the exception, and the shared one
// stays unchanged for later throws.
void endedEarly(EndedEarly op) { throw endedEarlyError(op); }

void negativeIndex(Platform::Int i) {
  static const CallStack chain = fixedChain("!!", site::inBundle(255, 19, 255, 23), site::inStream(303, 34, 303, 39));
  // The index appears in the message: for example, i = -3 gives "negative index (-3)".
  Platform::raise("negative index (" + std::to_string(i) + ")", chain);
}

void vectorTooLarge(CheckedEnum which, const CallStack& caller) {
  namespace Check = Data::Vector::Internal::Check;
  const Variant& v = variants[static_cast<std::size_t>(which)];
  // This chain is built anew on every call, since it starts from the caller's chain rather than a
  // fixed one.
  const CallStack chain =
      caller.push("len", v.len).push("check", v.check).push("checkError", Check::site::checkErrorInCheck);
  Check::checkError(chain, Check::Checks::Bounds, "vector too large");
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
