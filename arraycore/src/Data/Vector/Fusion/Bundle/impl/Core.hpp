#pragma once
// What a pure bundle is, and the error values of the operations that meet
// the end of a stream too early.
#include <type_traits>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Fusion::Bundle {

using Platform::Id;
using Platform::Int;

// A bundle whose streams step in Id.
template <class X>
concept PureBundle = Monadic::ABundle<X> && std::is_same_v<typename std::remove_cvref_t<X>::Context, Id>;

// The operations whose failure on a stream that ends too early is one shared
// error value: the empty-stream message with a fixed chain of two entries
// (`error` in the stream layer, then the operation), none of the caller's.
using Monadic::EndedEarly;
// The error value of an operation (Head, Last, Index past the end, Init,
// Tail, and the folds that need an element: Foldl1M for foldl1 and fold1M,
// Foldl1MPrime for foldl1' and fold1M', Foldr1M for foldr1).
using Monadic::endedEarlyError;

}  // namespace Data::Vector::Fusion::Bundle
