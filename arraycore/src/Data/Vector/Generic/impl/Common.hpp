#pragma once
// The shared pieces of the generic operations, gathered: call-site records,
// build steps, Rebind, and the number and enumeration classes. A topic
// includes the pieces it uses rather than this.
#include <Data/Vector/Generic/impl/Enum.hpp>
#include <Data/Vector/Generic/impl/Num.hpp>
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
