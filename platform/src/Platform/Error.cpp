/*
 * Builds the library's exception, rendering the message and call-site chain into one string at
 * construction so what() can return a pointer into it; the raise helpers below throw it out of
 * line.
 */
#include <Platform/Error.hpp>

#include <utility>

namespace Platform {

Error::Error(std::string message, CallStack chain)
    : message_(std::move(message)), chain_(std::move(chain)) {
  rendered_ = message_;
  std::string sites = chain_.render();
  if (!sites.empty()) {
    // Puts the "call sites:" heading on its own line, adding a newline only when the message is
    // empty or lacks a trailing one.
    if (rendered_.empty() || rendered_.back() != '\n') rendered_ += '\n';
    rendered_ += "call sites:\n";
    rendered_ += sites;
  }
}

const char* Error::what() const noexcept { return rendered_.c_str(); }

[[gnu::cold]] void raise(std::string message, CallStack chain) {
  throw Error(std::move(message), std::move(chain));
}

[[gnu::cold]] void divideByZero() { throw Error("divide by zero", CallStack()); }

[[gnu::cold]] void arithmeticOverflow() { throw Error("arithmetic overflow", CallStack()); }

[[gnu::cold]] void patternMatchFail(const SrcLoc& span, std::string_view what) {
  std::string text(span.file);
  text += ":(" + std::to_string(span.startLine) + ',' + std::to_string(span.startCol) + ")-(" +
          std::to_string(span.endLine) + ',' + std::to_string(span.endCol) + "): ";
  text += what;
  throw Error(std::move(text), CallStack());
}

}  // namespace Platform
