#pragma once
// Data.Unisect.Indexed: the indexed forms of alignment, zipping and
// repetition (UnisectWithIndex, ZipWithIndex, RepeatWithIndex).
#include <Data/Functor/WithIndex.hpp>
#include <Data/Unisect/Internal.hpp>

namespace Data::Unisect::Indexed {

using Data::Functor::WithIndex::FunctorWithIndex;
using Data::Functor::WithIndex::imap;

using Data::Unisect::Internal::IsRepeatWithIndex;
using Data::Unisect::Internal::IsUnisectWithIndex;
using Data::Unisect::Internal::IsZipWithIndex;
using Data::Unisect::Internal::RepeatWithIndex;
using Data::Unisect::Internal::RepeatWithIndexDefaults;
using Data::Unisect::Internal::UnisectWithIndex;
using Data::Unisect::Internal::UnisectWithIndexDefaults;
using Data::Unisect::Internal::ZipWithIndex;
using Data::Unisect::Internal::ZipWithIndexDefaults;

using Data::Unisect::Internal::ialignWith;
using Data::Unisect::Internal::irepeat;
using Data::Unisect::Internal::izipWith;

}  // namespace Data::Unisect::Indexed
