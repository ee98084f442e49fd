/*
 * Implements the object operations and structural equality that are declared with the JSON value
 * type. normaliseMembers puts a member list in ascending key order, and find and insert
 * binary-search that order. insert builds a new list and gives it to hold, so copies that share
 * the old list keep it unchanged. Equality walks both values with a stack of pointer pairs on the
 * heap instead of recursing.
 */
#include <Data/Json/Value.hpp>

#include <algorithm>

namespace Data::Json {

namespace detail {

// Indices are sorted instead of members, and ties go by original position. Keys b, a, b at 0, 1, 2
// give at = [1, 0, 2], so the last "b" ends its run.
void normaliseMembers(std::vector<Member>& ms) {
  // By key, then by position, so the last of equal keys ends each run.
  std::vector<std::size_t> at(ms.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  std::sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    const auto c = ms[a].first <=> ms[b].first;
    return c < 0 || (c == 0 && a < b);
  });
  std::vector<Member> out;
  out.reserve(ms.size());
  for (std::size_t r = 0; r < at.size(); ++r) {
    // Skips every member whose next neighbour in sorted order has the same key, so only the last
    // of each run is kept. In the example above, out is a (from 1), then b (from 2).
    if (r + 1 < at.size() && ms[at[r + 1]].first == ms[at[r]].first) continue;
    out.push_back(std::move(ms[at[r]]));
  }
  ms = std::move(out);
}

}  // namespace detail

const Value* Object::find(const ::Data::Text::Text& k) const {
  const Member* b = begin();
  const Member* e = end();
  // lower_bound needs the ascending key order that normaliseMembers set up.
  const Member* it = std::lower_bound(b, e, k, [](const Member& m, const ::Data::Text::Text& key) { return m.first < key; });
  return it != e && it->first == k ? &it->second : nullptr;
}

void Object::insert(::Data::Text::Text k, Value v) {
  // The list is shared with copies, so it is copied before being changed.
  std::vector<Member> ms(begin(), end());
  auto it = std::lower_bound(ms.begin(), ms.end(), k, [](const Member& m, const ::Data::Text::Text& key) { return m.first < key; });
  if (it != ms.end() && it->first == k) it->second = std::move(v);
  else ms.insert(it, Member(std::move(k), std::move(v)));
  hold(std::move(ms));
}

bool operator==(const Value& a, const Value& b) {
  // Pending pairs are kept on the heap, so the depth of nesting never grows the call stack.
  std::vector<std::pair<const Value*, const Value*>> todo{{&a, &b}};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
      case Value::Kind::Null:
        break;
      case Value::Kind::Bool:
        if (*x->asBool() != *y->asBool()) return false;
        break;
      case Value::Kind::Number:
        // Numbers compare by value, so 100e-2 equals 1.
        if (!(*x->asNumber() == *y->asNumber())) return false;
        break;
      case Value::Kind::String:
        if (!(*x->asString() == *y->asString())) return false;
        break;
      case Value::Kind::Array: {
        const Array& p = *x->asArray();
        const Array& q = *y->asArray();
        if (p.length != q.length) return false;
        // elementAt forces each element and throws on an unwritten slot.
        for (Int i = 0; i < p.length; ++i) todo.emplace_back(&elementAt(p, i), &elementAt(q, i));
        break;
      }
      case Value::Kind::Object: {
        const Object& p = *x->asObject();
        const Object& q = *y->asObject();
        if (p.size() != q.size()) return false;
        // Both member lists are sorted and the same size, so equal objects must match key for key
        // at each position.
        for (const Member *i = p.begin(), *j = q.begin(); i != p.end(); ++i, ++j) {
          if (!(i->first == j->first)) return false;
          todo.emplace_back(&i->second, &j->second);
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace Data::Json
