#pragma once
// The operations of this module not built yet, by topic. Each is declared
// deleted, so that a call fails to compile instead of reaching the generic
// operation of the same name (whose chain or behaviour is not this module's)
// or, written unqualified inside this namespace, the boxed module's builder.
// Building an operation removes its line here and its pending mark in the
// family surface table (tests/support/FamilySurface.hpp).
#include <Data/Vector/Unboxed/impl/Module.hpp>

namespace Data::Vector::Unboxed {

// Construction.
template <class... A>
void iterateN(A&&...) = delete;
template <class... A>
void unfoldr(A&&...) = delete;
template <class... A>
void unfoldrN(A&&...) = delete;
template <class... A>
void unfoldrExactN(A&&...) = delete;
template <class... A>
void constructN(A&&...) = delete;
template <class... A>
void constructrN(A&&...) = delete;
template <class... A>
void enumFromN(A&&...) = delete;
template <class... A>
void enumFromStepN(A&&...) = delete;
template <class... A>
void enumFromTo(A&&...) = delete;
template <class... A>
void enumFromThenTo(A&&...) = delete;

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

// Combining.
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

// Zips into tuples of three to six.
template <class... A>
void zip3(A&&...) = delete;
template <class... A>
void zip4(A&&...) = delete;
template <class... A>
void zip5(A&&...) = delete;
template <class... A>
void zip6(A&&...) = delete;

// Truth-value reductions.
template <class... A>
void and_(A&&...) = delete;
template <class... A>
void or_(A&&...) = delete;

// Freezing.
template <class... A>
void unsafeFreeze(A&&...) = delete;
template <class... A>
void freeze(A&&...) = delete;

}  // namespace Data::Vector::Unboxed
