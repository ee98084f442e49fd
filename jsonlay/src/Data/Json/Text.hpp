#pragma once
// The compact JSON encoder: no white space, members in ascending key order,
// strings with their escapes, numbers as whole integers when their exponent
// is not negative and in generic notation otherwise (Data/Json/Layout.hpp
// gives the texts). Nesting of any depth takes constant stack.
#include <string>
#include <utility>

#include <Data/ByteString/Lazy.hpp>
#include <Data/Json/Layout.hpp>
#include <Data/Json/ToJSON.hpp>
#include <Data/Json/Value.hpp>
#include <Data/Text/Builder.hpp>

namespace Data::Json::Text {

// The compact text of v as a builder; nothing is written until it runs.
inline ::Data::Text::Builder encodeToTextBuilder(Value v) {
  return ::Data::Text::Builder::unsafeFromWriter([v = std::move(v)](std::string& out) {
    Layout::Machine(Layout::Style{}, v).run(out);
  });
}

// The compact text of toJSON(x) as UTF-8 bytes.
template <class T>
std::string encode(const T& x) {
  std::string out;
  Layout::Machine(Layout::Style{}, Data::Json::toJSON(x)).run(out);
  return out;
}

}  // namespace Data::Json::Text
