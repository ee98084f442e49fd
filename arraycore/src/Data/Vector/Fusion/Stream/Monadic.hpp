#pragma once
// The element stream of a bundle, re-exported from the stream layer.
#include <Data/Stream/Monadic.hpp>

namespace Data::Vector::Fusion::Stream::Monadic {
using Data::Stream::Monadic::Box;
using Data::Stream::Monadic::Done;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Skip;
using Data::Stream::Monadic::Step;
using Data::Stream::Monadic::StepTag;
using Data::Stream::Monadic::Stream;
using Data::Stream::Monadic::Yield;
}  // namespace Data::Vector::Fusion::Stream::Monadic
