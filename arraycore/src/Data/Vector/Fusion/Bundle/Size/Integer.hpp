#pragma once
// The size hint from an unbounded integer. Apart from the rest of the hints
// so that only its users need GMP's headers.
#include <arraycore_export.h>

#include <gmpxx.h>

#include <Data/Vector/Fusion/Bundle/Size.hpp>

namespace Data::Vector::Fusion::Bundle::Size {

// Exact (k wrapped to 64 bits), deferred.
ARRAYCORE_API Size fromInteger(const mpz_class& k);

}  // namespace Data::Vector::Fusion::Bundle::Size
