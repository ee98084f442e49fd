#pragma once
// Bundles: the description of the elements a bulk operation produces.
//
// A bundle has an element stream (for folds, searches and lists), a chunk
// stream over the same elements (for materialisers, which fill a target block
// by block), optionally the source array, and a size hint. Every operation
// returns a new bundle type holding its inputs by value, with the user's
// function as a template parameter, so a pipeline is one nested type that
// compiles to one loop. Nothing runs until a consumer steps a stream.
//
// The hint is held as a function that computes it: a failure in computing it
// is raised only when somebody reads the hint, never by stepping the streams.
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Measure.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Convert.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Construct.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Unfold.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Enum.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Substream.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Filter.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Scan.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Access.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Search.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Fold.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Zip.hpp>
