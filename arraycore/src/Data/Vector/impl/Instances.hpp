#pragma once
// The standard instances of boxed arrays. The operators == and <=> live in
// the module's namespace, beside the array types, where lookup by argument
// finds them; the text form, reading, full evaluation and the combining
// interfaces are specialisations of the platform's traits (Platform::Show,
// Platform::Read, Platform::NFData, Data::Semigroup::Semigroup, Data::Monoid::Monoid).
// Each is a short forward to the one generic helper where there is one. The
// failure and fix-point instances and reflection are functions of the module.
// Nothing here raises an error of its own but stimes and gunfold.
#include <compare>
#include <exception>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/impl/Access.hpp>
#include <Data/Vector/impl/Build.hpp>
#include <Data/Vector/impl/Convert.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/Error.hpp>
#include <Platform/NFData.hpp>
#include <Platform/Ord.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector {

// r applied to every element in index order, each finishing before the next.
template <class R, class T>
Platform::Unit liftRnf(R r, const Vector<T>& v) {
  for (Int i = 0; i < v.length; ++i) (void)Platform::call(r, Data::Vector::Generic::unsafeIndex(v, i));
  return {};
}

// Every element of v fully evaluated, in index order; the first that fails
// raises. Slots outside v are not looked at.
template <Platform::NFDataOf T>
Platform::Unit rnf(const Vector<T>& v) {
  return liftRnf([](const T& x) { return Platform::rnf(x); }, v);
}


// ===========================================================================
// Equality and ordering. Equality compares the lengths first and then the
// elements in index order with the element type's ==; ordering is
// lexicographic by the element type's compare, a proper prefix first. Every
// walk stops at the first deciding pair.

// Whether eq holds for every pair of elements at one position, after a
// length test (lengths that differ never reach eq). The first array's
// element is eq's first argument; the element types may differ.
template <class F, class A, class B>
bool liftEq(F eq, const Vector<A>& x, const Vector<B>& y) {
  return Data::Vector::Generic::eqBy(std::move(eq), x, y);
}

// The lexicographic order of x against y under cmp (giving a
// Platform::Ordering or a C++ ordering); the element types may differ.
template <class F, class A, class B>
Platform::Ordering liftCompare(F cmp, const Vector<A>& x, const Vector<B>& y) {
  return Data::Vector::Generic::cmpBy(std::move(cmp), x, y);
}

// For each parse (list, rest) that the list reader rl gives on s, in its
// order, the pair (array of the list, rest); the element reader and the
// precedence are not used.
template <class RP, class RL, class S>
auto liftReadsPrec(const RP& rp, const RL& rl, int d, const S& s) {
  using Parse = std::ranges::range_value_t<decltype(rl(s))>;
  using Xs = std::remove_cvref_t<std::tuple_element_t<0, Parse>>;
  using T = Platform::ValueOf<std::ranges::range_value_t<Xs>>;
  return Data::Vector::Generic::liftReadsPrec<Vector<T>>(rp, rl, d, s);
}

// The standard list form of the arrays vs, each written as sl on its element
// list ("[" sl(v0) "," sl(v1) "]"). The element shower is not used.
template <class SP, class SL, std::ranges::input_range R>
void liftShowList(const SP& sp, const SL& sl, const R& vs, std::string& out) {
  Platform::showListWith(vs, out, [&](const auto& v, std::string& o) {
    Data::Vector::Generic::liftShowsPrec(sp, sl, 0, v, o);
  });
}

// A reader by precedence of arrays: every parse of rl at precedence 0 as an
// array, whatever precedence it is asked at. The element reader is not used.
template <class RP, class RL>
auto liftReadPrec(RP rp, RL rl) {
  return [rp = std::move(rp), rl = std::move(rl)](int /*d*/, std::string_view s) {
    return Data::Vector::liftReadsPrec(rp, [&rl](std::string_view t) { return rl(0, t); }, 0, s);
  };
}

// The standard list form "[a,b]" of arrays at the front of s, each item read
// by liftReadsPrec with the element list reader rl; one parse per way of
// reading the items, in order. The element reader is not used.
template <class RP, class RL>
auto liftReadList(const RP& rp, const RL& rl, std::string_view s) {
  using Item = std::remove_cvref_t<decltype(Data::Vector::liftReadsPrec(rp, rl, 0, s))>;
  using V = std::tuple_element_t<0, std::ranges::range_value_t<Item>>;
  return Platform::readListWith<V>(s,
                                   [&](int d, std::string_view t) { return Data::Vector::liftReadsPrec(rp, rl, d, t); });
}

// liftReadList by precedence, with rl run at precedence 0: the precedence
// it is asked at is not used.
template <class RP, class RL>
auto liftReadListPrec(RP rp, RL rl) {
  return [rp = std::move(rp), rl = std::move(rl)](int /*d*/, std::string_view s) {
    return Data::Vector::liftReadList(rp, [&rl](std::string_view t) { return rl(0, t); }, s);
  };
}

template <class T>
  requires requires(const T& a, const T& b) {
    { a == b } -> std::convertible_to<bool>;
  }
bool operator==(const Vector<T>& x, const Vector<T>& y) {
  return Data::Vector::Generic::eq(x, y);
}

// One walk with the element type's compare (Platform::Ord<T>).
template <Platform::OrdOf T>
std::weak_ordering operator<=>(const Vector<T>& x, const Vector<T>& y) {
  return Platform::toWeakOrdering(
      Data::Vector::Generic::cmpBy([](const T& a, const T& b) { return Platform::Ord<T>::compare(a, b); }, x, y));
}

// combine, mappend, sconcat, stimes and mconcat are the generic ones (a <> b is
// a ++ b). The neutral element of combine: the empty array.
template <class T>
Vector<T> mempty() {
  return Vector<T>{};
}

// The empty array; the message is not looked at.
template <class T, class S>
Vector<T> fail(const S& /*message*/) {
  return Vector<T>{};
}

namespace detail {

// A deferred argument that is, once set, the handle held in `box`: forcing
// it before that (from inside the computation that sets it) raises the loop
// error.
template <class T>
struct LateHandle {
  std::shared_ptr<std::optional<Lazy<T>>> box = std::make_shared<std::optional<Lazy<T>>>();
  Lazy<T> handle() const {
    return Lazy<T>::defer([box = box]() -> T {
      if (!*box) [[unlikely]]
        Platform::raise("<<loop>>", Platform::CallStack());
      return (**box).get();
    });
  }
};

// The element type of the arrays a fix-point function makes: the value type
// of its parameter (an element or its handle).
template <class F>
struct FixParam : FixParam<decltype(&F::operator())> {};
template <class C, class R, class A>
struct FixParam<R (C::*)(A) const> {
  using type = Platform::ValueOf<std::remove_cvref_t<A>>;
};
template <class C, class R, class A>
struct FixParam<R (C::*)(A)> {
  using type = Platform::ValueOf<std::remove_cvref_t<A>>;
};
template <class R, class A>
struct FixParam<R (*)(A)> {
  using type = Platform::ValueOf<std::remove_cvref_t<A>>;
};

}  // namespace detail

// The fixed point of f (element to array): r = f h, h being the deferred
// head of r itself. Element 0 is r's element 0; every later element i is,
// when used, element i (with `!`'s check) of f applied to that element
// itself, so f runs once now and once per later element used. An element
// that needs its own value raises the loop error when used; element 0 that
// refers to h keeps h alive until it is used.
template <class E = void, class F>
auto mfix(F f) {
  using T = std::conditional_t<std::is_void_v<E>, typename Data::Vector::detail::FixParam<F>::type, E>;
  using Fn = Platform::Shared<F>;
  const Fn fn(std::move(f));
  Data::Vector::detail::LateHandle<T> head;
  const Lazy<T> h = head.handle();
  const Vector<T> r = Platform::call(fn.get(), h);
  const Int n = r.length;
  if (n == 0) {
    // h is the head of an empty array: using it raises head's failure.
    *head.box = Lazy<T>::defer([]() -> T { return Data::Vector::Generic::head(Vector<T>{}).get(); });
    return Vector<T>{};
  }
  *head.box = Data::Vector::Generic::unsafeIndex(r, 0);
  MVector<T> m = Data::Vector::Mutable::unsafeNew<T>(n);
  Data::Vector::Generic::Mutable::unsafeWrite(m, 0, **head.box);
  for (Int i = 1; i < n; ++i) {
    Data::Vector::Generic::Mutable::unsafeWrite(m, i, Lazy<T>::defer([fn, i]() -> T {
      // The argument is this element itself: a handle that becomes the
      // element f gives, and then its value, so no cycle outlives the call.
      Data::Vector::detail::LateHandle<T> self;
      struct Settle {
        const Data::Vector::detail::LateHandle<T>& s;
        ~Settle() {
          if (*s.box && !(**s.box).hasValue()) *s.box = std::nullopt;
        }
      } settle{self};
      const Lazy<T> arg = self.handle();
      const Lazy<T> e = Data::Vector::at(Platform::call(fn.get(), arg), i);
      *self.box = e;
      T value = e.get();
      *self.box = Lazy<T>::value(value);
      return value;
    }));
  }
  return Data::Vector::unsafeFreeze(m);
}

// ===========================================================================
// Reflection: an array presents itself as one constructor, "fromList",
// applied to one field, the element list (toList's view, read when used).
// Rebuilding from a list is fromList.

// The data type "Data.Vector.Vector": algebraic, one constructor. v is not
// looked at.
template <class T>
Platform::DataType dataTypeOf(const Vector<T>& /*v*/) {
  return Data::Vector::detail::vectorDataType();
}

// The constructor "fromList": no fields, prefix, index 1. v is not looked at.
template <class T>
Platform::Constr toConstr(const Vector<T>& /*v*/) {
  return Data::Vector::detail::vectorConstr();
}

// The type constructor of boxed arrays, as casts compare it.
struct VectorCon {};

// The type representation of Vector<T>, and of the type constructor alone.
template <class T>
Platform::TypeRep typeOf(const Vector<T>& /*v*/) {
  return Platform::typeRep<Vector<T>>();
}
inline Platform::TypeRep typeConRep() { return Platform::typeRep<VectorCon>(); }

// k(tag of the element list type, z(fromList)) for the constructor of index
// 1; "gunfold" with gunfold's fixed chain for any other constructor.
template <class V, class K, class Z>
decltype(auto) gunfold(K&& k, Z&& z, const Platform::Constr& c) {
  return Data::Vector::Generic::gunfold<V>(Data::Vector::detail::gunfoldChain(), std::forward<K>(k), std::forward<Z>(z),
                                           c);
}

// f taken at the element type when t is the boxed array's type constructor,
// else nothing.
template <class T, class F>
auto dataCast1(const Platform::TypeRep& t, F&& f) {
  return Data::Vector::Generic::dataCast<T>(Data::Vector::typeConRep(), t, std::forward<F>(f));
}

// The maps over the one field (gmapT, gmapQ, gmapQl, gmapQr, gmapQi, gmapM)
// are the generic ones.

// As gmapM: the array of f's list where f succeeds, the context's failure
// where it fails (the array has one field, so one success decides).
template <class C, class F, class T>
auto gmapMp(F f, const Vector<T>& v) {
  return Data::Vector::Generic::gmapMp<C>(std::move(f), v);
}
template <class C, class F, class T>
auto gmapMo(F f, const Vector<T>& v) {
  return Data::Vector::Generic::gmapMo<C>(std::move(f), v);
}

}  // namespace Data::Vector

template <Platform::NFDataOf T>
struct Platform::NFData<Data::Vector::Vector<T>> {
  static Platform::Unit rnf(const Data::Vector::Vector<T>& v) { return Data::Vector::rnf(v); }
};

// The text form: the element type's list form over the elements in index
// order ("[1,2,3]"; a string literal for characters), at every precedence.
template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};

// Reading: an array wherever the element type's list form reads a list, one
// array per parse.
template <class T>
  requires Platform::Readable<T>
struct Platform::Read<Data::Vector::Vector<T>> {
  static Platform::Parses<Data::Vector::Vector<T>> readsPrec(int d, std::string_view s) {
    return Data::Vector::Generic::readPrec<Data::Vector::Vector<T>>(d, s);
  }
};

template <class T>
struct Data::Semigroup::Semigroup<Data::Vector::Vector<T>> {
  static Data::Vector::Vector<T> combine(const Data::Vector::Vector<T>& a, const Data::Vector::Vector<T>& b) {
    return Data::Vector::Generic::combine(a, b);
  }
};

template <class T>
struct Data::Monoid::Monoid<Data::Vector::Vector<T>> {
  static Data::Vector::Vector<T> mempty() { return Data::Vector::mempty<T>(); }
  static Data::Vector::Vector<T> mappend(const Data::Vector::Vector<T>& a, const Data::Vector::Vector<T>& b) {
    return Data::Vector::Generic::combine(a, b);
  }
};
