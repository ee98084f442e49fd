#pragma once
// Down: a value whose ordering is reversed; exactly the value it holds.
namespace Data::Ord {

template <class A>
struct Down {
  A getDown;
  friend bool operator==(const Down&, const Down&) = default;
};

}  // namespace Data::Ord
