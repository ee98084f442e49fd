#pragma once
// The library's one exception type: a message text and the call-site chain
// that led to it.
#include <arraycore_export.h>

#include <exception>
#include <string>

#include <Platform/CallStack.hpp>

namespace Platform {

class ARRAYCORE_API Error : public std::exception {
 public:
  Error(std::string message, CallStack chain);

  const std::string& message() const noexcept { return message_; }
  const CallStack& callStack() const noexcept { return chain_; }

  // The message, then one line per call site.
  const char* what() const noexcept override;

 private:
  std::string message_;
  CallStack chain_;
  std::string rendered_;
};

// Raise an error with the message and chain. Out of line and cold: callers keep
// only the test on their fast path.
[[noreturn]] ARRAYCORE_API void raise(std::string message, CallStack chain);

// The arithmetic division-by-zero error: "divide by zero", no chain.
[[noreturn]] ARRAYCORE_API void divideByZero();
// The arithmetic overflow error: "arithmetic overflow", no chain.
[[noreturn]] ARRAYCORE_API void arithmeticOverflow();

// A failed pattern match: a source span and no chain.
[[noreturn]] ARRAYCORE_API void patternMatchFail(const SrcLoc& span, std::string_view what);

}  // namespace Platform
