#include <Platform/Lazy.hpp>

#include <Platform/Error.hpp>

namespace Platform::detail {

namespace {

using State = CellBase::State;

[[noreturn, gnu::cold]] void raiseLoop() { raise("<<loop>>", CallStack()); }

// Undo the marks of a walk that cannot go on: back to pending, as if the walk
// had not happened.
void unwindWalk(CellBase* from) noexcept {
  while (from) {
    CellBase* next = from->link;
    from->link = nullptr;
    from->state = State::Pending;
    from = next;
  }
}

thread_local CellBase* releaseQueue = nullptr;
thread_local bool releasing = false;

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
  // cell to the one that forces it. The walked cells count as being forced.
  // Each is kept alive by its successor's counted pred link.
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
      cur->state = State::Failed;
      cur->ops->dropClosure(cur);
    } else {
      cur->ops->run(cur);
    }
    if (pred) releaseCell(pred);
    cur = next;
  }
  if (c->state == State::Failed) raiseStored(c);
}

// Destroying a cell can drop the last handle to others (held by its closure,
// its value or its pred link); those are queued rather than destroyed inside
// the destructor, so a chain of any length goes in constant stack.
void releaseCell(CellBase* c) noexcept {
  if (--c->refs != 0) return;
  c->link = releaseQueue;
  releaseQueue = c;
  if (releasing) return;
  releasing = true;
  while (releaseQueue) {
    CellBase* q = releaseQueue;
    releaseQueue = q->link;
    CellBase* pred = q->pred;
    q->ops->destroy(q);
    if (pred && --pred->refs == 0) {
      pred->link = releaseQueue;
      releaseQueue = pred;
    }
  }
  releasing = false;
}

void raiseStored(const CellBase* c) { std::rethrow_exception(c->error); }

void raiseEmptyLazy() { raise("Lazy: use of an empty handle", CallStack()); }

}  // namespace Platform::detail
