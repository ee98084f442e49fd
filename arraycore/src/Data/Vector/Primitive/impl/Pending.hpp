#pragma once
// The operations of this module not built yet, by topic. Each is declared
// deleted, so that a call fails to compile instead of reaching the generic
// operation of the same name (whose chain or behaviour is not this module's)
// or, written unqualified inside this namespace, the boxed module's builder.
// Building an operation removes its line here and its pending mark in the
// family surface table (tests/support/FamilySurface.hpp).
#include <Data/Vector/Primitive/impl/Module.hpp>

namespace Data::Vector::Primitive {

// Construction through actions.
template <class... A>
void generateM(A&&...) = delete;
template <class... A>
void iterateNM(A&&...) = delete;
template <class... A>
void replicateM(A&&...) = delete;
template <class... A>
void unfoldrExactNM(A&&...) = delete;
template <class... A>
void unfoldrNM(A&&...) = delete;
template <class... A>
void unfoldrM(A&&...) = delete;
template <class... A>
void create(A&&...) = delete;
template <class... A>
void createT(A&&...) = delete;

// Reflection.
template <class... A>
void gfoldl(A&&...) = delete;
template <class... A>
void gunfold(A&&...) = delete;
template <class... A>
void dataTypeOf(A&&...) = delete;
}  // namespace Data::Vector::Primitive
