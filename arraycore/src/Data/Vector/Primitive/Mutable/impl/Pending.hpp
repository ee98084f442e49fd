#pragma once
// The operations of this module not built yet, by topic. Each is declared
// deleted, so that a call fails to compile instead of reaching the generic
// operation of the same name (whose chain or behaviour is not this module's)
// or, written unqualified inside this namespace, the boxed module's builder.
// Building an operation removes its line here and its pending mark in the
// family surface table (tests/support/FamilySurface.hpp).
#include <Data/Vector/Primitive/Mutable/impl/Module.hpp>

namespace Data::Vector::Primitive::Mutable {

// Slicing with fixed chains.
template <class... A>
void slice(A&&...) = delete;
template <class... A>
void init(A&&...) = delete;
template <class... A>
void tail(A&&...) = delete;

// Creation and growth with fixed chains.
template <class... A>
void new_(A&&...) = delete;
template <class... A>
void grow(A&&...) = delete;

// Single elements with fixed chains.
template <class... A>
void read(A&&...) = delete;
template <class... A>
void write(A&&...) = delete;
template <class... A>
void modify(A&&...) = delete;
template <class... A>
void modifyM(A&&...) = delete;
template <class... A>
void swap(A&&...) = delete;
template <class... A>
void exchange(A&&...) = delete;

// Copies and moves with fixed chains.
template <class... A>
void copy(A&&...) = delete;
template <class... A>
void move(A&&...) = delete;

// Element reinterpretations.
template <class... A>
void unsafeCast(A&&...) = delete;
template <class... A>
void unsafeCoerceMVector(A&&...) = delete;
}  // namespace Data::Vector::Primitive::Mutable
