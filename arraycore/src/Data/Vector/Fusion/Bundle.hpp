#pragma once
// Pure bundles: the bundle operations in the identity context Id, where a
// step gives its step result itself and a consumer gives its answer itself.
//
// A pure operation is the bundle operation of the same name taken at Id,
// reached through the one using-directive below. What is the pure
// module's own: the producers with the context fixed to Id; its
// plain-function zips, whose chunks carry the function unapplied for the
// target's slots to apply; equality and ordering of bundles; and the
// operations that lift a pure bundle into a caller's context.
#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Produce.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Zip.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Compare.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Lift.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Fold.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Convert.hpp>

namespace Data::Vector::Fusion::Bundle {

// Every bundle operation whose context comes from its bundle argument is the
// pure one when that bundle is pure, so the module reaches them all through
// this directive. A qualified call (Bundle::map) finds a name the module
// declares first, which hides the bundle layer's of that name. The directive
// comes last, so that the module's own code above sees only its own names.
using namespace Monadic;

}  // namespace Data::Vector::Fusion::Bundle
