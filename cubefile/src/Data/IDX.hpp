#pragma once
// Data.IDX: reading and writing IDX data files and label files, in memory or
// in a named file, and pairing the partitions of a data set with labels.
//
// Decoding never raises for bad input: any failure of the reader gives no
// value. Writing checks the value first (see Data/IDX/Internal.hpp) and
// raises before producing any byte.
#include <cubefile_export.h>

#include <filesystem>
#include <optional>
#include <utility>

#include <Data/ByteString/Lazy.hpp>
#include <Data/IDX/Internal.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::IDX {

using Data::ByteString::Lazy::ByteString;
using Internal::IDXContentType;
using Internal::IDXData;
using Internal::IDXDoubles;
using Internal::IDXInts;
using Internal::IDXLabels;
using Internal::UVector;
using Platform::Int;
using enum Internal::IDXContentType;

// The data set at the start of the bytes, or none when they do not hold one.
// Bytes after it are not looked at.
CUBEFILE_API std::optional<IDXData> decodeIDX(const ByteString& bytes);
// The data file of d, produced chunk by chunk as it is read. The checks of
// the writer are made here, at the call.
CUBEFILE_API ByteString encodeIDX(const IDXData& d);

// Opens the file now (raising the input/output error when it cannot be
// opened) and gives its decoded data set, read and decoded on first use. The
// file is read only as far as the decoder needs it and is closed when the
// decode ends.
CUBEFILE_API Platform::Lazy<std::optional<IDXData>> decodeIDXFile(const std::filesystem::path& path);
// Writes the bytes of encodeIDX d to the file: into a new file beside it,
// which replaces the named one only once it is complete, so a failure leaves
// any earlier file as it was. Where a new file cannot stand in for the named
// one (a pipe or device, a file with other names, one whose owner and group
// the new file cannot take, one in a folder that takes no new file), the
// named file is written in place.
CUBEFILE_API void encodeIDXFile(const IDXData& d, const std::filesystem::path& path);

// The same for label files.
CUBEFILE_API std::optional<IDXLabels> decodeIDXLabels(const ByteString& bytes);
CUBEFILE_API ByteString encodeIDXLabels(const IDXLabels& l);
CUBEFILE_API Platform::Lazy<std::optional<IDXLabels>> decodeIDXLabelsFile(const std::filesystem::path& path);
CUBEFILE_API void encodeIDXLabelsFile(const IDXLabels& l, const std::filesystem::path& path);

// The partitions of d along its first dimension, as Int or double content
// (converted once for all partitions). See Internal::partitionedData.
CUBEFILE_API Platform::List<UVector<Int>> partitionedIntData(const IDXData& d);
CUBEFILE_API Platform::List<UVector<double>> partitionedDoubleData(const IDXData& d);

// Label i paired with partition i, or none when the number of labels is not
// the number of partitions. The pairs are produced on demand; a pair whose
// partition does not fit the content raises when it is used.
CUBEFILE_API std::optional<Platform::List<std::pair<Int, UVector<Int>>>> labeledIntData(const IDXLabels& l,
                                                                                         const IDXData& d);
CUBEFILE_API std::optional<Platform::List<std::pair<Int, UVector<double>>>> labeledDoubleData(const IDXLabels& l,
                                                                                               const IDXData& d);

}  // namespace Data::IDX
