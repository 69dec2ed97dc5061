/*
 * Converts table rows between Row objects and the packed bytes of an image, and tells how many
 * rows an image can yield. Writing and reading both walk ForEachRowField, so offsets come from one
 * field table and cannot drift apart. The row functions check no bounds: each needs a full row of
 * bytes, so a reader must keep its row index below what RowsIn returns.
 */
#include "IfTableRow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace qm::iftable {

namespace {

void WriteName(std::u16string_view name, std::uint8_t* out) {
    std::memset(out, 0, kNameUnits * 2);
    // A name of 256 units or more fills the field, leaving no NUL after it.
    const std::size_t n = std::min(name.size(), kNameUnits);
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(name[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

void ReadName(const std::uint8_t* in, std::u16string& name) {
    // The padding NULs stay in the string, so its size is 256 even for a short name.
    name.resize(kNameUnits);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(name.data(), in, kNameUnits * 2);
    } else {
        for (std::size_t i = 0; i < kNameUnits; ++i)
            name[i] = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    }
}

}  // namespace

void WriteRow(const Row& row, std::uint8_t* out) {
    ForEachRowField([&](auto member, const Field& field) {
        const auto& value = row.*member();
        if constexpr (std::is_same_v<decltype(member()), std::u16string Row::*>) {
            WriteName(value, out + field.offset);
        } else if constexpr (std::is_same_v<decltype(member()), std::uint32_t Row::*>) {
            WriteU32(out + field.offset, value);
        } else {
            // Both byte arrays go whole, whatever their separate length fields say.
            std::memcpy(out + field.offset, value.data(), value.size());
        }
    });
}

void WriteCounters(const Row& row, std::uint8_t* out) {
    ForEachRowField([&](auto member, const Field& field) {
        // Unflagged numbers such as lastChange and outQLen keep their old bytes.
        if constexpr (std::is_same_v<decltype(member()), std::uint32_t Row::*>)
            if (field.traffic) WriteU32(out + field.offset, row.*member());
    });
}

void ReadRow(const std::uint8_t* bytes, Row& out) {
    ForEachRowField([&](auto member, const Field& field) {
        auto& value = out.*member();
        if constexpr (std::is_same_v<decltype(member()), std::u16string Row::*>) {
            ReadName(bytes + field.offset, value);
        } else if constexpr (std::is_same_v<decltype(member()), std::uint32_t Row::*>) {
            value = ReadU32(bytes + field.offset);
        } else {
            std::memcpy(value.data(), bytes + field.offset, value.size());
        }
    });
}

Row ReadRow(const std::uint8_t* bytes) {
    Row row;
    ReadRow(bytes, row);
    return row;
}

std::vector<std::uint8_t> WriteImage(std::span<const Row> rows,
                                     std::optional<std::uint32_t> count) {
    std::vector<std::uint8_t> image(ImageSize(rows.size()));
    // A given count may differ from the rows written after it.
    WriteCount(image.data(), count.value_or(static_cast<std::uint32_t>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) WriteRow(rows[i], RowAt(image.data(), i));
    return image;
}

std::size_t RowsIn(const std::uint8_t* image, std::size_t length) {
    if (length < kRowsOffset) return 0;
    // Division drops a partial row: 1000 bytes give 996 / 860 = 1, so an announced count of 3
    // returns 1.
    const std::size_t fit = (length - kRowsOffset) / kRowSize;
    return std::min<std::size_t>(ReadU32(image + kNumEntriesOffset), fit);
}

}  // namespace qm::iftable
