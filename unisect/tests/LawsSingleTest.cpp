// The laws of the align and zip classes on optional values, identity and
// tagged wrappers and proxies.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include <Data/Functor/Identity.hpp>
#include <Data/Maybe.hpp>
#include <Data/Proxy.hpp>
#include <Data/Tagged.hpp>

#include "Laws.hpp"

using namespace unisecttest::laws;
using Data::Functor::Identity::Identity;
using Data::Functor::Identity::IdentityK;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Data::Proxy::Proxy;
using Data::Proxy::ProxyK;
using Data::Tagged::Tagged;
using Data::Tagged::TaggedK;

// An empty type used only as the tag parameter.
struct Label {};
using TagK = TaggedK<Label>;

namespace unisecttest::laws {
// The wrappers hold the first value, or 0.
template <>
struct Kind<IdentityK> {
  // An empty input gives 0, so make works for any vector, and only v[0] is used.
  static Identity<int> make(const std::vector<int>& v) { return Identity<int>(v.empty() ? 0 : v[0]); }
  template <class X>
  static std::vector<X> values(const Identity<X>& x) {
    // An identity always yields exactly one value.
    return {x.runIdentity.get()};
  }
};
template <>
struct Kind<TagK> {
  // Same rule as Identity: the first value, or 0 when v is empty.
  static Tagged<Label, int> make(const std::vector<int>& v) { return Tagged<Label, int>(v.empty() ? 0 : v[0]); }
  template <class X>
  static std::vector<X> values(const Tagged<Label, X>& x) {
    return {x.unTagged.get()};
  }
};
template <>
struct Kind<ProxyK> {
  // The input is ignored; a proxy holds no value.
  static Proxy<int> make(const std::vector<int>&) { return {}; }
  template <class X>
  static std::vector<X> values(const Proxy<X>&) {
    // Always empty, so every law on proxies compares empty vectors.
    return {};
  }
};
}  // namespace unisecttest::laws

namespace laws_single_test {

RC_GTEST_PROP(UnisectLaws, OptionalValues, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<MaybeK>(a, b, c);
  alignNilLaws<MaybeK>(a);
  unalignLaws<MaybeK>(a, b);
  zipLaws<MaybeK>(a, b, c);
  repeatLaws<MaybeK>(a, r);
  indexedLaws<MaybeK>(a, b);
  irepeatLaws<MaybeK>(a, r);
}

// Only the unisect, zip, repeat and indexed laws are checked for these two kinds; the nil and
// unalign laws are not.
RC_GTEST_PROP(UnisectLaws, IdentityAndTagged, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<IdentityK>(a, b, c);
  zipLaws<IdentityK>(a, b, c);
  repeatLaws<IdentityK>(a, r);
  indexedLaws<IdentityK>(a, b);
  irepeatLaws<IdentityK>(a, r);
  unisectLaws<TagK>(a, b, c);
  zipLaws<TagK>(a, b, c);
  repeatLaws<TagK>(a, r);
  indexedLaws<TagK>(a, b);
  irepeatLaws<TagK>(a, r);
}

// Proxies are checked against every law group used in this file.
RC_GTEST_PROP(UnisectLaws, Proxies, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<ProxyK>(a, b, c);
  alignNilLaws<ProxyK>(a);
  unalignLaws<ProxyK>(a, b);
  zipLaws<ProxyK>(a, b, c);
  repeatLaws<ProxyK>(a, r);
  indexedLaws<ProxyK>(a, b);
  irepeatLaws<ProxyK>(a, r);
}

}  // namespace laws_single_test
