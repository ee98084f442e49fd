#pragma once
// Functions from E as containers: Fn<E, A> is a function from E to A whose
// positions are the argument values. Applying it at e gives the deferred
// application (at), or its value (operator()). Copies share one immutable
// callable, which any number of threads may apply at once.
#include <memory>
#include <type_traits>
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Function {

using Platform::Lazy;

template <class E, class A>
class Fn {
 public:
  using value_type = A;

  // The function of f, called with an argument value (f may answer A or a
  // Lazy<A>; it may take its argument as a Lazy handle).
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Fn>)
  static Fn of(F f) {
    return Fn(std::make_shared<const Holder<F>>(std::move(f)));
  }

  // The application at e, deferred: f runs when the result is first used.
  Lazy<A> at(const E& e) const {
    return Lazy<A>::defer([impl = impl_, e]() -> A { return impl->apply(e); });
  }
  // The application at e, now.
  A operator()(const E& e) const { return impl_->apply(e); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual A apply(const E& e) const = 0;
  };
  template <class F>
  struct Holder final : Base {
    explicit Holder(F g) : f(std::move(g)) {}
    A apply(const E& e) const override { return Platform::forcedAs<A>(Platform::call(f, e)); }
    F f;
  };
  explicit Fn(std::shared_ptr<const Base> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Base> impl_;
};

// The kind of functions from E.
template <class E>
struct FunctionK {
  template <class A>
  using Apply = Fn<E, A>;
};

}  // namespace Data::Function

namespace Data::Functor {
template <class E, class T>
struct KindOf<Data::Function::Fn<E, T>> {
  using type = Data::Function::FunctionK<E>;
};
// g after the function: each application of g deferred with its argument.
template <class E>
struct Functor<Data::Function::FunctionK<E>> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Function::Fn<E, T>& f) {
    using U = Platform::CallValue<G, const Platform::Lazy<T>&>;
    return Data::Function::Fn<E, U>::of([g, f](const E& e) { return Platform::call(g, f.at(e)); });
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
// The index of a position is the argument itself.
template <class E>
struct FunctorWithIndex<Data::Function::FunctionK<E>> {
  using Index = E;
  template <class G, class T>
  static auto imap(const G& g, const Data::Function::Fn<E, T>& f) {
    using U = Platform::CallValue<G, const E&, const Platform::Lazy<T>&>;
    return Data::Function::Fn<E, U>::of([g, f](const E& e) { return Platform::call(g, e, f.at(e)); });
  }
};
}  // namespace Data::Functor::WithIndex
