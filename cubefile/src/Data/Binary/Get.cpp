/*
 * Feeds bytes to the binary decoder one chunk at a time. Input keeps a window over the current
 * chunk and refills it from its Source when the window runs out. A field that crosses a chunk
 * boundary is copied into the scratch buffer. Ahead counts the bytes visible without consuming
 * any, and a plain Source reports none.
 */
#include <Data/Binary/Get.hpp>

#include <algorithm>

namespace Data::Binary {

Source::~Source() = default;

Int Source::ahead(Int) { return 0; }

Bytes ByteStringSource::next() {
  const std::string* c = bytes_.chunk(index_);
  if (!c) return {};
  ++index_;
  return Bytes(reinterpret_cast<const unsigned char*>(c->data()), c->size());
}

// Adds up chunk sizes from the current index until want is reached or the chunks end. The result
// is capped at want.
Int ByteStringSource::ahead(Int want) {
  Int known = 0;
  for (Int i = index_; known < want; ++i) {
    const std::string* c = bytes_.chunk(i);
    if (!c) break;
    known += static_cast<Int>(c->size());
  }
  return std::min(known, want);
}

[[gnu::cold]] void failGet(std::string message) { throw GetFailure{std::move(message)}; }

bool Input::refill() {
  // Counts the finished window before it is replaced.
  before_ += end_ - begin_;
  const Bytes b = source_->next();
  if (b.empty()) {
    begin_ = p_ = end_ = nullptr;
    return false;
  }
  begin_ = p_ = b.data();
  end_ = b.data() + b.size();
  return true;
}

const unsigned char* Input::gather(Int n) {
  const Int start = position();
  Int have = 0;
  for (;;) {
    const Int k = std::min(n - have, static_cast<Int>(end_ - p_));
    if (k > 0) std::memcpy(scratch_ + have, p_, static_cast<std::size_t>(k));
    p_ += k;
    have += k;
    if (have == n) return scratch_;
    if (!refill()) {
      // The input has ended: the incomplete field's bytes are left over, not
      // consumed.
      before_ = start;
      failGet(notEnoughBytes);
    }
  }
}

// Returns at most want: the bytes left in the window, then what the source sees beyond it.
Int Input::ahead(Int want) {
  const Int here = end_ - p_;
  if (here >= want) return want;
  return here + source_->ahead(want - here);
}

}  // namespace Data::Binary
