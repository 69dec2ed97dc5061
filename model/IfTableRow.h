#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "IfTableLayout.h"

// One 860-byte row of the interface table image, field by field as the bytes
// hold it, and the one writer and reader of those bytes. Sources write rows
// with it, the reader reads them. Where each field lies is said once, in the
// record's field table (kInterfaceProperties), which both go by.
namespace qm::iftable {

struct Row {
    std::u16string name;  // up to 256 units written, the rest NUL; read back as all 256
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    std::uint32_t mtu = 0;
    std::uint32_t speed = 0;
    std::uint32_t physAddrLen = 0;  // as the row says; the reader trusts at most 8
    std::array<std::uint8_t, kPhysAddrSize> physAddr{};
    std::uint32_t adminStatus = 0;
    std::uint32_t operStatus = 0;
    std::uint32_t lastChange = 0;  // up-time in hundredths of a second
    std::uint32_t inOctets = 0, inUcastPkts = 0, inNUcastPkts = 0, inDiscards = 0, inErrors = 0,
                  inUnknownProtos = 0;
    std::uint32_t outOctets = 0, outUcastPkts = 0, outNUcastPkts = 0, outDiscards = 0,
                  outErrors = 0, outQLen = 0;
    std::uint32_t descrLen = 0;  // as the row says; the reader trusts at most 256
    std::array<std::uint8_t, kDescrSize> descr{};
};

// Where one field of the row lies: the member of Row that holds it and its
// bytes in a row of the image, as wide as the member's type.
struct Field {
    using Member = std::variant<std::monostate, std::u16string Row::*, std::uint32_t Row::*,
                                std::array<std::uint8_t, kPhysAddrSize> Row::*,
                                std::array<std::uint8_t, kDescrSize> Row::*>;
    Member member;
    std::size_t offset = 0;
    std::size_t width = 0;
    // A traffic counter: it changes from read to read, and is written alone.
    bool traffic = false;

    constexpr Field() = default;
    // UTF-16LE, kNameUnits units.
    constexpr Field(std::u16string Row::*m, std::size_t at)
        : member(m), offset(at), width(kNameUnits * 2) {}
    // Little-endian.
    constexpr Field(std::uint32_t Row::*m, std::size_t at, bool isTraffic = false)
        : member(m), offset(at), width(4), traffic(isTraffic) {}
    // Bytes as they are.
    template <std::size_t N>
    constexpr Field(std::array<std::uint8_t, N> Row::*m, std::size_t at)
        : member(m), offset(at), width(N) {}
};

inline constexpr Field Traffic(std::uint32_t Row::*m, std::size_t at) {
    return Field(m, at, true);
}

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
