#pragma once
// Helpers of the IDX tests: arrays from lists, bytes from lists, and a
// data-set comparison under which a NaN equals a NaN of the same bits.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <Data/IDX.hpp>
#include <Data/Vector/Unboxed.hpp>

namespace idxtest {

using Data::IDX::UVector;
using Platform::Int;

template <class T>
UVector<T> arr(const std::vector<T>& xs) {
  return Data::Vector::Unboxed::fromList<T>(xs);
}
inline UVector<Int> ints(std::initializer_list<Int> xs) { return arr(std::vector<Int>(xs)); }
inline UVector<double> doubles(std::initializer_list<double> xs) { return arr(std::vector<double>(xs)); }

template <class T>
std::vector<T> list(const UVector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.length());
}

inline std::string bytes(std::initializer_list<int> bs) {
  std::string s;
  for (int b : bs) s += static_cast<char>(b);
  return s;
}
inline Data::ByteString::Lazy::ByteString lazy(const std::string& s) {
  return Data::ByteString::Lazy::ByteString::fromChunks({s});
}
// The bytes split into chunks of the given sizes (the rest in one last chunk).
inline Data::ByteString::Lazy::ByteString chunked(const std::string& s, const std::vector<std::size_t>& sizes) {
  std::vector<std::string> cs;
  std::size_t at = 0;
  for (std::size_t k : sizes) {
    if (at >= s.size()) break;
    cs.push_back(s.substr(at, k));
    at += k;
  }
  if (at < s.size()) cs.push_back(s.substr(at));
  return Data::ByteString::Lazy::ByteString::fromChunks(cs);
}

// Equal, with doubles compared by bit pattern (so a NaN matches itself).
inline bool sameData(const Data::IDX::IDXData& a, const Data::IDX::IDXData& b) {
  if (Data::IDX::Internal::isIDXReal(a) != Data::IDX::Internal::isIDXReal(b)) return false;
  if (Data::IDX::Internal::idxType(a) != Data::IDX::Internal::idxType(b)) return false;
  if (list(Data::IDX::Internal::idxDimensions(a)) != list(Data::IDX::Internal::idxDimensions(b))) return false;
  if (a.ints()) return list(a.ints()->content) == list(b.ints()->content);
  const auto x = list(a.doubles()->content), y = list(b.doubles()->content);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::bit_cast<std::uint64_t>(x[i]) != std::bit_cast<std::uint64_t>(y[i])) return false;
  return true;
}

}  // namespace idxtest
