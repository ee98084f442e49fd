#pragma once
// The operations of this module not built yet, by topic. Each is declared
// deleted, so that a call fails to compile instead of reaching the generic
// operation of the same name (whose chain or behaviour is not this module's)
// or, written unqualified inside this namespace, the boxed module's builder.
// Building an operation removes its line here and its pending mark in the
// family surface table (tests/support/FamilySurface.hpp).
#include <Data/Vector/impl/Module.hpp>

namespace Data::Vector {

// Concatenation and the combining, failure and fix-point instances.
template <class... A>
void combine(A&&...) = delete;
template <class... A>
void sconcat(A&&...) = delete;
template <class... A>
void stimes(A&&...) = delete;
template <class... A>
void mempty(A&&...) = delete;
template <class... A>
void mconcat(A&&...) = delete;
template <class... A>
void fail(A&&...) = delete;
template <class... A>
void mfix(A&&...) = delete;

// Traversals.
template <class... A>
void sequence_(A&&...) = delete;

// Filters.
template <class... A>
void catMaybes(A&&...) = delete;

// Equality and ordering with a function for the elements.
template <class... A>
void liftEq(A&&...) = delete;
template <class... A>
void liftCompare(A&&...) = delete;

// Reflection.
template <class... A>
void gfoldl(A&&...) = delete;
template <class... A>
void gunfold(A&&...) = delete;
template <class... A>
void dataTypeOf(A&&...) = delete;
}  // namespace Data::Vector
