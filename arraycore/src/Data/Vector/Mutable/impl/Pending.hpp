#pragma once
// The operations of this module not built yet, by topic (none now). Each is
// declared deleted, so that a call fails to compile instead of reaching the
// generic operation of the same name (whose chain or behaviour is not this
// module's) or, written unqualified inside this namespace, the boxed module's
// builder. Building an operation removes its line here and its pending mark
// in the family surface table (tests/support/FamilySurface.hpp).
#include <Data/Vector/Mutable/impl/Module.hpp>

namespace Data::Vector::Mutable {

}  // namespace Data::Vector::Mutable
