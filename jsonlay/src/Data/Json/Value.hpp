#pragma once
// JSON values: Object, Array, String, Number, Bool or Null.
//
// An Object is an ordered map from key text to value: its members are kept
// in ascending key order and walked in that order. An Array is a boxed
// Data::Vector::Vector of values (elements stay deferred until used). A
// String holds valid UTF-8 text (a Data::Text::Text refuses anything else
// when it is made). A Number is an exact decimal (Data::Scientific).
//
// Objects and arrays share their storage between copies, so copying a value
// is O(1) whatever its size. Both keep their parts in deferred cells (an
// object its member list, an array its elements), so releasing the last copy
// of a value nested to any depth goes through the cells' release queue in
// constant stack. Equality compares structure iteratively, so it too takes
// constant stack.
//
// Threads: like the boxed arrays it holds, a value and its copies may be
// read, forced, copied and dropped by any number of threads at once.
#include <jsonlay_export.h>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Scientific.hpp>
#include <Data/Text.hpp>
#include <Data/Vector.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Json {

using Platform::Int;

class Value;

namespace detail {
// The character types: a character is neither a number nor a truth value.
template <class T>
concept CharLike = std::same_as<T, char> || std::same_as<T, signed char> || std::same_as<T, unsigned char> ||
                   std::same_as<T, char8_t> || std::same_as<T, char16_t> || std::same_as<T, char32_t> ||
                   std::same_as<T, wchar_t>;
}  // namespace detail

// The array of a JSON array: boxed, one deferred handle per element.
using Array = Data::Vector::Vector<Value>;
// One member of an object: its key and its value.
using Member = std::pair<::Data::Text::Text, Value>;

// An ordered map from key text to value.
class JSONLAY_API Object {
 public:
  // The empty object.
  Object() noexcept = default;
  // The members; of equal keys, the last one is kept.
  Object(std::initializer_list<Member> ms);
  static Object fromList(std::vector<Member> ms);

  Object(const Object&) = default;
  Object(Object&& o) noexcept
      : members_(std::move(o.members_)), first_(std::exchange(o.first_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  Object& operator=(const Object&) = default;
  Object& operator=(Object&& o) noexcept {
    if (this != &o) {
      members_ = std::move(o.members_);
      first_ = std::exchange(o.first_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  ~Object() = default;

  Int size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // The members in ascending key order.
  const Member* begin() const noexcept { return first_; }
  const Member* end() const noexcept;
  // The value under k, or null.
  const Value* find(const ::Data::Text::Text& k) const;
  // Sets the value under k. The members are shared between copies, so this
  // copies them first: build large objects with fromList.
  void insert(::Data::Text::Text k, Value v);

 private:
  void hold(std::vector<Member> ms);

  // Empty for the empty object; an evaluated cell otherwise. The cell's list
  // never changes, so the handle's copies may keep a view of it: reading the
  // members takes no step through the cell.
  Platform::Lazy<std::vector<Member>> members_;
  const Member* first_ = nullptr;
  Int size_ = 0;
};

class Value {
 public:
  // A scoped enumerator is only ever named as Kind::Array, so it hides
  // nothing; GCC's -Wshadow still counts it as hiding the Array alias.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  enum class Kind : std::uint8_t { Object, Array, String, Number, Bool, Null };
#pragma GCC diagnostic pop

  // Null.
  Value() noexcept : kind_(Kind::Null) {}
  explicit Value(Object o) noexcept : kind_(Kind::Object) { ::new (&o_) Object(std::move(o)); }
  explicit Value(Array a) noexcept : kind_(Kind::Array) { ::new (&a_) Array(std::move(a)); }
  // Also a string literal or std::string: text is a string (checked UTF-8).
  explicit Value(::Data::Text::Text s) noexcept : kind_(Kind::String) { ::new (&s_) ::Data::Text::Text(std::move(s)); }
  explicit Value(Data::Scientific::Scientific n) noexcept : kind_(Kind::Number) {
    ::new (&n_) NumberRep{std::move(n)};
    const mpz_srcptr c = n_.x.coefficient().get_mpz_t();
    if (mpz_fits_slong_p(c)) {
      small_ = true;
      n_.coef = mpz_get_si(c);
    }
  }
  // A truth value from a bool alone: a pointer (a string literal) or a number
  // would convert to bool too and be true.
  template <std::same_as<bool> B>
  explicit Value(B b) noexcept : kind_(Kind::Bool), b_(b) {}
  // An integer is the number of its value.
  template <std::integral I>
    requires(!std::same_as<I, bool> && !detail::CharLike<I>)
  explicit Value(I x) : Value(integer(x)) {}
  // A floating-point number is the number of its shortest digits that read
  // back to it, each type by its own (0.1f is 0.1, not 0.100000001); NaN and
  // the infinities, which JSON cannot write, are null.
  template <std::floating_point F>
  explicit Value(F x) : Value(std::isfinite(x) ? Value(Data::Scientific::fromFloatDigits(x)) : Value()) {}
  explicit Value(std::nullptr_t) noexcept : kind_(Kind::Null) {}

  Value(const Value& o) : kind_(Kind::Null) { copyFrom(o); }
  Value(Value&& o) noexcept : kind_(Kind::Null) { moveFrom(std::move(o)); }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value tmp(o);
      destroy();
      moveFrom(std::move(tmp));
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Value tmp(std::move(o));
      destroy();
      moveFrom(std::move(tmp));
    }
    return *this;
  }
  ~Value() { destroy(); }

  Kind kind() const noexcept { return kind_; }
  // The payload of that kind, or null for a value of another kind.
  const Object* asObject() const noexcept { return kind_ == Kind::Object ? &o_ : nullptr; }
  const Array* asArray() const noexcept { return kind_ == Kind::Array ? &a_ : nullptr; }
  const ::Data::Text::Text* asString() const noexcept { return kind_ == Kind::String ? &s_ : nullptr; }
  const Data::Scientific::Scientific* asNumber() const noexcept { return kind_ == Kind::Number ? &n_.x : nullptr; }
  // A number whose coefficient fits an Int: that coefficient, kept beside
  // the number when the value is made, so that writers need not reach the
  // number's own storage; null for any other value.
  const Int* smallCoefficient() const noexcept { return kind_ == Kind::Number && small_ ? &n_.coef : nullptr; }
  const bool* asBool() const noexcept { return kind_ == Kind::Bool ? &b_ : nullptr; }
  bool isNull() const noexcept { return kind_ == Kind::Null; }

  // Structural equality (numbers by value, objects member by member, arrays
  // element by element, forcing them). Constant stack at any depth.
  friend JSONLAY_API bool operator==(const Value& a, const Value& b);

 private:
  void copyFrom(const Value& o) {
    switch (o.kind_) {
      case Kind::Object: ::new (&o_) Object(o.o_); break;
      case Kind::Array: ::new (&a_) Array(o.a_); break;
      case Kind::String: ::new (&s_) ::Data::Text::Text(o.s_); break;
      case Kind::Number: ::new (&n_) NumberRep(o.n_); break;
      case Kind::Bool: b_ = o.b_; break;
      case Kind::Null: break;
    }
    kind_ = o.kind_;
    small_ = o.small_;
  }
  void moveFrom(Value&& o) noexcept {
    switch (o.kind_) {
      case Kind::Object: ::new (&o_) Object(std::move(o.o_)); break;
      case Kind::Array: ::new (&a_) Array(std::move(o.a_)); break;
      case Kind::String: ::new (&s_) ::Data::Text::Text(std::move(o.s_)); break;
      case Kind::Number: ::new (&n_) NumberRep(std::move(o.n_)); break;
      case Kind::Bool: b_ = o.b_; break;
      case Kind::Null: break;
    }
    kind_ = o.kind_;
    small_ = o.small_;
  }
  void destroy() noexcept {
    switch (kind_) {
      case Kind::Object: o_.~Object(); break;
      case Kind::Array: a_.~Array(); break;
      case Kind::String: s_.~Text(); break;
      case Kind::Number: n_.~NumberRep(); break;
      case Kind::Bool:
      case Kind::Null: break;
    }
    kind_ = Kind::Null;
    small_ = false;
  }

  template <class I>
  static Data::Scientific::Scientific integer(I x) {
    mpz_class c;
    if constexpr (std::is_signed_v<I>) mpz_set_si(c.get_mpz_t(), static_cast<long>(x));
    else mpz_set_ui(c.get_mpz_t(), static_cast<unsigned long>(x));
    return Data::Scientific::Scientific(std::move(c), 0);
  }

  struct NumberRep {
    Data::Scientific::Scientific x;
    Int coef = 0;  // x's coefficient, when small_
  };

  Kind kind_;
  bool small_ = false;
  union {
    Object o_;
    Array a_;
    ::Data::Text::Text s_;
    NumberRep n_;
    bool b_;
  };
};

namespace detail {
// Sorts by key, keeping the last of equal keys.
JSONLAY_API void normaliseMembers(std::vector<Member>& ms);
}  // namespace detail

inline void Object::hold(std::vector<Member> ms) {
  members_ = Platform::Lazy<std::vector<Member>>::value(std::move(ms));
  const std::vector<Member>& kept = members_.get();
  first_ = kept.data();
  size_ = static_cast<Int>(kept.size());
}
inline Object Object::fromList(std::vector<Member> ms) {
  Object o;
  if (ms.empty()) return o;
  detail::normaliseMembers(ms);
  o.hold(std::move(ms));
  return o;
}
inline Object::Object(std::initializer_list<Member> ms) : Object(fromList(std::vector<Member>(ms))) {}
inline const Member* Object::end() const noexcept { return first_ + size_; }

// A JSON array of these values, in order. One allocation for the storage.
inline Array arrayOf(std::vector<Value> xs) {
  const Int n = static_cast<Int>(xs.size());
  auto m = Data::Primitive::MutableArray<Value>::newArray(n);
  for (Int i = 0; i < n; ++i) m.write(i, Platform::Lazy<Value>::value(std::move(xs[static_cast<std::size_t>(i)])));
  return Data::Vector::fromArray(Data::Primitive::unsafeFreezeArray(std::move(m)));
}
inline Array arrayOf(std::initializer_list<Value> xs) { return arrayOf(std::vector<Value>(xs)); }

// The element in a slot of a JSON array's storage, forced; an unwritten slot
// is the uninitialised element.
inline const Value& forcedElement(const Platform::Lazy<Value>& h) {
  if (h.empty()) [[unlikely]]
    std::rethrow_exception(Data::Vector::Mutable::uninitialisedError());
  return h.get();
}

// Element i (0 <= i < a.length) of a JSON array, forced: the element at slot
// offset + i of the storage.
inline const Value& elementAt(const Array& a, Int i) { return forcedElement(a.array.index(a.offset + i)); }

}  // namespace Data::Json
