#include <Platform/Lazy.hpp>

#include <Platform/Error.hpp>

namespace Platform::detail {

namespace {

using State = CellBase::State;

[[noreturn, gnu::cold]] void raiseLoop() { raise("<<loop>>", CallStack()); }

// Undo the marks of a walk that cannot go on.
void unwindWalk(CellBase* from) noexcept {
  while (from) {
    CellBase* next = from->link;
    from->link = nullptr;
    from->state = State::Pending;
    from = next;
  }
}

}  // namespace

void forceCell(CellBase* c) {
  switch (c->state) {
    case State::Value:
      return;
    case State::Failed:
      raiseStored(c);
    case State::Forcing:
      raiseLoop();
    case State::Pending:
      break;
  }
  // Walk back to the nearest predecessor that is not pending, linking each
  // cell to the one that forces it.
  c->state = State::Forcing;
  c->link = nullptr;
  CellBase* cur = c;
  while (cur->pred && cur->pred->state == State::Pending) {
    CellBase* p = cur->pred;
    p->link = cur;
    p->state = State::Forcing;
    cur = p;
  }
  if (cur->pred && cur->pred->state == State::Forcing) {
    unwindWalk(cur);
    raiseLoop();
  }
  // Evaluate forward: each closure finds its predecessor already evaluated.
  while (cur) {
    CellBase* next = cur->link;
    cur->link = nullptr;
    CellBase* pred = cur->pred;
    cur->pred = nullptr;
    if (pred && pred->state == State::Failed) {
      // A cell whose predecessor failed takes that error without running.
      cur->error = pred->error;
      cur->dropClosure(cur);
      cur->state = State::Failed;
    } else {
      cur->run(cur);
    }
    cur = next;
  }
  if (c->state == State::Failed) raiseStored(c);
}

namespace {
thread_local CellBase* releaseQueue = nullptr;
thread_local bool releasing = false;
}  // namespace

void releaseCell(CellBase* c) noexcept {
  if (--c->refs != 0) return;
  if (releasing) {
    c->link = releaseQueue;
    releaseQueue = c;
    return;
  }
  releasing = true;
  c->destroy(c);
  while (releaseQueue) {
    CellBase* q = releaseQueue;
    releaseQueue = q->link;
    q->destroy(q);
  }
  releasing = false;
}

void raiseStored(const CellBase* c) { std::rethrow_exception(c->error); }

void raiseEmptyLazy() { raise("Lazy: use of an empty handle", CallStack()); }

}  // namespace Platform::detail
