#pragma once
// Text builders: a recipe for a text, made of pieces that append their UTF-8
// bytes to an output when the builder runs. Building and combining run
// nothing; a builder may run any number of times.
//
// Combining copies the two lists of piece handles (each piece is shared, not
// copied), so a builder made of a few pieces is cheap; a long left fold of
// combines costs quadratic time in its number of pieces.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Data/Text.hpp>

namespace Data::Text {

class Builder {
 public:
  using Writer = std::function<void(std::string&)>;

  // The empty builder.
  Builder() = default;

  // The builder of t.
  static Builder fromText(Text t) {
    return unsafeFromWriter([t = std::move(t)](std::string& out) { out += t.utf8(); });
  }
  // The builder of the text whose UTF-8 bytes are s (checked as Text is).
  static Builder fromString(std::string_view s) { return fromText(Text(s)); }
  // A piece that appends bytes of its own; they must be valid UTF-8.
  template <class F>
  static Builder unsafeFromWriter(F f) {
    Builder b;
    b.pieces_.push_back(std::make_shared<const Writer>(std::move(f)));
    return b;
  }

  // a's text followed by b's.
  friend Builder combine(const Builder& a, const Builder& b) {
    Builder r;
    r.pieces_.reserve(a.pieces_.size() + b.pieces_.size());
    r.pieces_.insert(r.pieces_.end(), a.pieces_.begin(), a.pieces_.end());
    r.pieces_.insert(r.pieces_.end(), b.pieces_.begin(), b.pieces_.end());
    return r;
  }

  // Runs the builder: its text is appended to out.
  void runInto(std::string& out) const {
    for (const auto& p : pieces_) (*p)(out);
  }
  // The whole text.
  Text toLazyText() const {
    std::string out;
    runInto(out);
    return Text::unsafeFromUtf8(std::move(out));
  }

 private:
  std::vector<std::shared_ptr<const Writer>> pieces_;
};

}  // namespace Data::Text
