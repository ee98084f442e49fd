#pragma once
// Data.Unisect.Indexed: the indexed forms of alignment, zipping and
// repetition (UnisectWithIndex, ZipWithIndex, RepeatWithIndex).
#include <Data/Functor/WithIndex.hpp>
#include <Data/Unisect/Internal.hpp>

namespace Data::Unisect::Indexed {

using namespace Data::Unisect::Internal::Indexing;

using Data::Functor::WithIndex::FunctorWithIndex;
using Data::Functor::WithIndex::imap;

}  // namespace Data::Unisect::Indexed
