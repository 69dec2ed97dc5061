#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "IfTableLayout.h"
#include "InterfaceFields.h"

// The one writer and reader of the 860-byte rows of the interface table image
// (iftable::Row, field by field as the bytes hold it), and the image around
// them. Sources write rows with it, the reader reads them; both go by the
// record's field table (kInterfaceProperties).
namespace qm::iftable {

// Writes all kRowSize bytes at out.
void WriteRow(const Row& row, std::uint8_t* out);
// The traffic counters alone (octets, packets, discards and errors, both
// ways) into a row whose other bytes stand.
void WriteCounters(const Row& row, std::uint8_t* out);
Row ReadRow(const std::uint8_t* bytes);
// Into out, reusing the room its name has.
void ReadRow(const std::uint8_t* bytes, Row& out);

// The image: the count (by default the number of rows), then the rows.
std::vector<std::uint8_t> WriteImage(std::span<const Row> rows,
                                     std::optional<std::uint32_t> count = {});
inline void WriteCount(std::uint8_t* image, std::uint32_t count) {
    WriteU32(image + kNumEntriesOffset, count);
}
inline std::uint8_t* RowAt(std::uint8_t* image, std::size_t i) {
    return image + kRowsOffset + i * kRowSize;
}
inline const std::uint8_t* RowAt(const std::uint8_t* image, std::size_t i) {
    return image + kRowsOffset + i * kRowSize;
}
// The rows an image of length bytes holds: its count, but only rows that lie
// wholly inside it.
std::size_t RowsIn(const std::uint8_t* image, std::size_t length);

}  // namespace qm::iftable
