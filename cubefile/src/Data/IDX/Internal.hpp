#pragma once
// Data.IDX.Internal: the IDX data model (content types, data sets, labels),
// the writers and readers of IDX data and label files, and the splitting of
// a data set into partitions.
#include <Data/Binary.hpp>
#include <Data/IDX/Internal/impl/Model.hpp>
#include <Data/IDX/Internal/impl/Encode.hpp>
#include <Data/IDX/Internal/impl/Decode.hpp>
#include <Data/IDX/Internal/impl/Partition.hpp>

// The serialisation of the three types: put writes, get reads (see the
// writers and readers above); lists use the class's default encoding.
template <>
struct Data::Binary::Binary<Data::IDX::Internal::IDXContentType> {
  static void put(Data::IDX::Internal::IDXContentType t, Builder& out) {
    out.word8(Data::IDX::Internal::typeCode(t));
  }
  static Data::IDX::Internal::IDXContentType get(Input& in) { return Data::IDX::Internal::getContentType(in); }
};
template <>
struct Data::Binary::Binary<Data::IDX::Internal::IDXData> {
  static void put(const Data::IDX::Internal::IDXData& d, Builder& out) {
    Data::IDX::Internal::DataEmitter e(d);
    emitInto(e, out);
  }
  static Data::IDX::Internal::IDXData get(Input& in) { return Data::IDX::Internal::getData(in); }
  template <class R>
  static void putList(const R& xs, Builder& out) {
    Data::IDX::Internal::detail::putCheckedList<Data::IDX::Internal::DataEmitter>(xs, out);
  }
};
template <>
struct Data::Binary::Binary<Data::IDX::Internal::IDXLabels> {
  static void put(const Data::IDX::Internal::IDXLabels& l, Builder& out) {
    Data::IDX::Internal::LabelsEmitter e(l);
    emitInto(e, out);
  }
  static Data::IDX::Internal::IDXLabels get(Input& in) { return Data::IDX::Internal::getLabels(in); }
  template <class R>
  static void putList(const R& xs, Builder& out) {
    Data::IDX::Internal::detail::putCheckedList<Data::IDX::Internal::LabelsEmitter>(xs, out);
  }
};
