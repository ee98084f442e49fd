#pragma once
// Where the layout machine writes: blocks of its own that go to the
// destination string in one append when a run ends, so the string grows once.
//
// The window [p, e) is the room left in the current block; a writer asks for
// room before it writes and may store a fixed slack past what it writes (see
// stepRoom). A run stops between items once the string would hold `until`
// bytes, which is at p == stop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Data::Json::Layout::detail {

// The room every step asks for beyond the line it writes: a scalar (the
// compact numbers take at most 96 bytes), a delimiter, and the slack of the
// fixed-size copies, which may store up to 64 bytes past what they write.
inline constexpr std::size_t stepRoom = 192;

// The bytes of a block (not zero-filled).
struct Block {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};
inline constexpr std::size_t blockSize = 64 * 1024;

class Sink {
 public:
  // `first` is the caller's block, kept between runs; more blocks are taken
  // when it fills and dropped at the flush.
  Sink(std::string& dest, Block& first, std::size_t until) : dest_(dest), first_(first), until_(until) {
    if (!first_.bytes) first_ = Block{std::make_unique_for_overwrite<char[]>(blockSize), blockSize};
    open(first_.bytes.get(), first_.size);
  }
  // The text written before an error still goes to the string.
  ~Sink() {
    try {
      flush();
    } catch (...) {
    }
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  char* p = nullptr;
  char* e = nullptr;
  std::uintptr_t stop = 0;

  // A new block with at least n bytes of room.
  [[gnu::noinline]] void refill(std::size_t n) {
    full_.push_back({start_, static_cast<std::size_t>(p - start_)});
    written_ += static_cast<std::size_t>(p - start_);
    const std::size_t size = std::max(blockSize, n);
    extra_.push_back(std::make_unique_for_overwrite<char[]>(size));
    open(extra_.back().get(), size);
  }
  // Appends bytes written elsewhere.
  void put(const std::string& s) {
    if (static_cast<std::size_t>(e - p) < s.size() + stepRoom) refill(s.size() + stepRoom);
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  // Hands everything written to the string.
  void flush() {
    const std::size_t last = static_cast<std::size_t>(p - start_);
    if (written_ + last == 0) return;
    dest_.reserve(dest_.size() + written_ + last);
    for (const auto& [b, n] : full_) dest_.append(b, n);
    dest_.append(start_, last);
    full_.clear();
    extra_.clear();
    written_ = 0;
    open(first_.bytes.get(), first_.size);
  }

 private:
  void open(char* b, std::size_t size) {
    start_ = p = b;
    e = b + size;
    const std::size_t held = dest_.size() + written_;
    stop = until_ <= held ? reinterpret_cast<std::uintptr_t>(b)
           : until_ - held < size ? reinterpret_cast<std::uintptr_t>(b + (until_ - held))
                                  : UINTPTR_MAX;
  }

  std::string& dest_;
  Block& first_;
  std::size_t until_;
  char* start_ = nullptr;
  std::size_t written_ = 0;  // bytes in the full blocks
  std::vector<std::pair<const char*, std::size_t>> full_;
  std::vector<std::unique_ptr<char[]>> extra_;
};

}  // namespace Data::Json::Layout::detail
