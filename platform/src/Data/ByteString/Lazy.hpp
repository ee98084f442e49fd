#pragma once
// Lazy byte strings: a chain of non-empty chunks, each produced when a
// consumer first reaches it and kept from then on, so walking the string
// again repeats no work. An error of the producer, or a chunk it produced
// that could not be kept, is raised when the chunk that needs it is reached,
// and again at every later reach; the chunks before it stay readable.
//
// Threads: a byte string is an immutable value: any number of threads may
// read it and its copies at once. They share one producer, which runs under
// the string's lock, so each chunk is produced once and a thread that reaches
// a chunk being produced waits for it. A producer must not read its own
// string.
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Int.hpp>

namespace Data::ByteString::Lazy {

class ByteString {
 public:
  // Fills its argument (given empty) with the next bytes; false when there
  // are no more. An empty fill that answers true is skipped.
  using Producer = std::function<bool(std::string&)>;

  // The empty byte string.
  ByteString() : s_(std::make_shared<State>()) { s_->done = true; }

  // The bytes of the given chunks, in order; empty chunks are dropped.
  static ByteString fromChunks(std::vector<std::string> cs) {
    ByteString b;
    for (auto& c : cs)
      if (!c.empty()) b.s_->chunks.push_back(std::move(c));
    return b;
  }
  // The bytes that p produces, chunk by chunk, on demand.
  static ByteString fromProducer(Producer p) {
    ByteString b;
    b.s_->done = false;
    b.s_->next = std::move(p);
    return b;
  }

  // Chunk i, produced now if it is the first time it is reached; null past
  // the end. The chunk lives as long as the byte string.
  const std::string* chunk(Platform::Int i) const {
    State& s = *s_;
    const std::lock_guard<std::mutex> lock(s.lock);
    while (static_cast<std::size_t>(i) >= s.chunks.size() && !s.done) {
      if (s.error) std::rethrow_exception(s.error);
      std::string c;
      bool more;
      try {
        more = s.next(c);
        // A chunk that cannot be kept is lost with the producer past it.
        if (!c.empty()) s.chunks.push_back(std::move(c));
      } catch (...) {
        // The producer cannot resume: every later reach raises the same error.
        s.error = std::current_exception();
        s.next = nullptr;
        throw;
      }
      if (!more) {
        s.done = true;
        s.next = nullptr;
      }
    }
    return i >= 0 && static_cast<std::size_t>(i) < s.chunks.size() ? &s.chunks[static_cast<std::size_t>(i)] : nullptr;
  }

  // All the bytes in one string (produces every chunk).
  std::string toStrict() const {
    std::size_t n = 0;
    for (Platform::Int i = 0; const std::string* c = chunk(i); ++i) n += c->size();
    std::string out;
    out.reserve(n);
    for (Platform::Int i = 0; const std::string* c = chunk(i); ++i) out += *c;
    return out;
  }

 private:
  struct State {
    std::mutex lock;  // over every field: chunks are appended while others read
    Producer next;
    std::deque<std::string> chunks;  // stable: a chunk stays where it was handed out
    bool done = true;
    std::exception_ptr error;
  };
  std::shared_ptr<State> s_;
};

}  // namespace Data::ByteString::Lazy
