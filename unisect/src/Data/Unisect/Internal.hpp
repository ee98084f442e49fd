#pragma once
// Data.Unisect.Internal: the align and zip classes, their defaults, the free
// functions built on them, and their implementations.
//
// A class is a traits struct over a container kind K (see Data/Functor.hpp),
// specialised per kind. Each class has a CRTP base of defaults that call back
// into the specialisation (Self), so a specialisation that supplies one
// operation of a pair gets the other from it; superclasses are reached as
// member aliases (UnisectImpl, ZipImpl, ...). The unspecialised class is a
// marker, so each class's concept (IsUnisect, IsZip, ...) is simply false for
// a kind without an implementation; the free operations stop with a message
// naming the class to specialise.
//
// Laziness: user functions go through the call adapter (Platform::call), so
// a function may take element values (forced left to right before the call)
// or Lazy handles (forced only if it reads them). Every result element is a
// deferred application, computed at most once, when it is first used. Where
// a function receives two sides of one position (a pair, or the two optional
// sides of a These), each side is deferred on its own.
//
//   class              superclasses                  operations
//   Unisect<K>         Functor<K>                    align, alignWith
//   Align<K>           Unisect<K>                    nil
//   Unalign<K>         Unisect<K>                    unalign, unalignWith
//   Zip<K>             Unisect<K>                    zip, zipWith
//   Repeat<K>          Zip<K>                        repeat
//   Unzip<K>           Zip<K>                        unzipWith, unzip
//   UnisectWithIndex<K>  FunctorWithIndex<K>, Unisect<K>   ialignWith
//   ZipWithIndex<K>      UnisectWithIndex<K>, Zip<K>       izipWith
//   RepeatWithIndex<K>   ZipWithIndex<K>, Repeat<K>        irepeat
//
// The names fall in four topics, each an inline namespace that the
// re-exporting modules take whole: Aligning (the first three classes, their
// operations, salign and the padding zips), Zipping (the next three and
// unzipDefault), Indexing (the indexed classes) and Reflection (classRep).
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Padding.hpp>
#include <Data/Unisect/Internal/impl/Reflection.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

#include <Data/Unisect/Internal/impl/HashMap.hpp>
#include <Data/Unisect/Internal/impl/List.hpp>
#include <Data/Unisect/Internal/impl/Map.hpp>
#include <Data/Unisect/Internal/impl/NonEmpty.hpp>
#include <Data/Unisect/Internal/impl/Product.hpp>
#include <Data/Unisect/Internal/impl/Sequence.hpp>
#include <Data/Unisect/Internal/impl/Single.hpp>
#include <Data/Unisect/Internal/impl/Stream.hpp>
#include <Data/Unisect/Internal/impl/Tree.hpp>
#include <Data/Unisect/Internal/impl/Vector.hpp>
#include <Data/Unisect/Internal/impl/ZipList.hpp>
