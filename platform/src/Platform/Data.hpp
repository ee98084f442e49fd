#pragma once
// Reflection records: descriptions of data types and their constructors, and
// type representations.
//
// A DataType is a name and a representation: algebraic (its constructors, in
// order) or none. A Constr is a name, field names, a fixity and the data type
// it belongs to, which it rebuilds on demand (the two describe each other, so
// neither holds the other by value). An algebraic constructor's index counts
// from 1 in its data type's list.
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>

namespace Platform {

enum class Fixity { Prefix, Infix };

struct DataType;

struct Constr {
  std::string name;
  std::vector<std::string> fields;
  Fixity fixity = Fixity::Prefix;
  std::function<DataType()> dataType;  // rebuilt on each use
};

struct DataType {
  std::string name;
  // The constructors of an algebraic type; absent for a type without
  // representation.
  std::optional<std::vector<Constr>> constrs;
};

// A constructor of dt, made after dt (dt is given as the function that builds it).
inline Constr mkConstr(std::function<DataType()> dt, std::string name, std::vector<std::string> fields, Fixity fx) {
  return Constr{std::move(name), std::move(fields), fx, std::move(dt)};
}

// An algebraic data type with the constructors given.
inline DataType mkDataType(std::string name, std::vector<Constr> cs) { return DataType{std::move(name), std::move(cs)}; }

// A data type without representation.
inline DataType mkNoRepType(std::string name) { return DataType{std::move(name), std::nullopt}; }

inline bool isAlgType(const DataType& dt) { return dt.constrs.has_value(); }

// The position, from 1, of c among its data type's constructors. A
// constructor of a type without representation has none: that raises.
inline int constrIndex(const Constr& c) {
  const DataType dt = c.dataType();
  if (!dt.constrs)
    raise("Data.Data.constrIndex is not supported for " + dt.name + ", as it is not an algebraic data type.",
          CallStack());
  int i = 1;
  for (const Constr& k : *dt.constrs) {
    if (k.name == c.name) return i;
    ++i;
  }
  raise("Data.Data.constrIndex: no constructor " + c.name + " in " + dt.name, CallStack());
}

// The reflection support's failure for a field that is not there (taking the
// value of an absent optional value): "Maybe.fromJust: Nothing", with the one
// entry `fromJust`.
inline constexpr SrcLoc fromJustSite{"base", "Data.Data", "libraries/base/Data/Data", 370, 51, 370, 59};
[[noreturn]] inline void fromJustNothing() {
  raise("Maybe.fromJust: Nothing", CallStack().push("fromJust", fromJustSite));
}

// A type representation: the C++ type identity.
using TypeRep = std::type_index;

template <class T>
TypeRep typeRep() {
  return TypeRep(typeid(T));
}

inline bool sameTypeRep(const TypeRep& a, const TypeRep& b) { return a == b; }

}  // namespace Platform
