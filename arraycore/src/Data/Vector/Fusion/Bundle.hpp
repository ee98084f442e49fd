#pragma once
// Pure bundles: the bundle operations in the identity context Id, where a
// step gives its step result itself and a consumer gives its answer itself.
//
// A pure operation is the bundle operation of the same name taken at Id: each
// name here forwards to it, and takes only pure bundles. What is the pure
// module's own: its plain-function zips, whose elements are deferred
// applications that the zip never calls; equality and ordering of bundles;
// and the operations that lift a pure bundle into a caller's context.
#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Produce.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Transform.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Zip.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Compare.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Lift.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Fold.hpp>
#include <Data/Vector/Fusion/Bundle/impl/Convert.hpp>
