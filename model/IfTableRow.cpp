#include "IfTableRow.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm::iftable {

namespace {

void WriteName(std::u16string_view name, std::uint8_t* out) {
    std::memset(out, 0, kNameUnits * 2);
    const std::size_t n = std::min(name.size(), kNameUnits);
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(name[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

void ReadName(const std::uint8_t* in, std::u16string& name) {
    name.resize(kNameUnits);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(name.data(), in, kNameUnits * 2);
    } else {
        for (std::size_t i = 0; i < kNameUnits; ++i)
            name[i] = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    }
}

// The traffic counters, which change from read to read.
template <typename R, typename F>
void EachCounter(R& row, F&& f) {
    f(kInOctetsOffset, row.inOctets);
    f(kInUcastPktsOffset, row.inUcastPkts);
    f(kInNUcastPktsOffset, row.inNUcastPkts);
    f(kInDiscardsOffset, row.inDiscards);
    f(kInErrorsOffset, row.inErrors);
    f(kInUnknownProtosOffset, row.inUnknownProtos);
    f(kOutOctetsOffset, row.outOctets);
    f(kOutUcastPktsOffset, row.outUcastPkts);
    f(kOutNUcastPktsOffset, row.outNUcastPkts);
    f(kOutDiscardsOffset, row.outDiscards);
    f(kOutErrorsOffset, row.outErrors);
}

// The 32-bit fields.
template <typename R, typename F>
void EachField(R& row, F&& f) {
    f(kIndexOffset, row.index);
    f(kTypeOffset, row.type);
    f(kMtuOffset, row.mtu);
    f(kSpeedOffset, row.speed);
    f(kPhysAddrLenOffset, row.physAddrLen);
    f(kAdminStatusOffset, row.adminStatus);
    f(kOperStatusOffset, row.operStatus);
    f(kLastChangeOffset, row.lastChange);
    EachCounter(row, f);
    f(kOutQLenOffset, row.outQLen);
    f(kDescrLenOffset, row.descrLen);
}

}  // namespace

void WriteRow(const Row& row, std::uint8_t* out) {
    WriteName(row.name, out + kNameOffset);
    EachField(row, [out](std::size_t offset, std::uint32_t v) { WriteU32(out + offset, v); });
    std::memcpy(out + kPhysAddrOffset, row.physAddr.data(), kPhysAddrSize);
    std::memcpy(out + kDescrOffset, row.descr.data(), kDescrSize);
}

void WriteCounters(const Row& row, std::uint8_t* out) {
    EachCounter(row, [out](std::size_t offset, std::uint32_t v) { WriteU32(out + offset, v); });
}

void ReadRow(const std::uint8_t* bytes, Row& out) {
    ReadName(bytes + kNameOffset, out.name);
    EachField(out, [bytes](std::size_t offset, std::uint32_t& v) { v = ReadU32(bytes + offset); });
    std::memcpy(out.physAddr.data(), bytes + kPhysAddrOffset, kPhysAddrSize);
    std::memcpy(out.descr.data(), bytes + kDescrOffset, kDescrSize);
}

Row ReadRow(const std::uint8_t* bytes) {
    Row row;
    ReadRow(bytes, row);
    return row;
}

std::vector<std::uint8_t> WriteImage(std::span<const Row> rows,
                                     std::optional<std::uint32_t> count) {
    std::vector<std::uint8_t> image(ImageSize(rows.size()));
    WriteCount(image.data(), count.value_or(static_cast<std::uint32_t>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) WriteRow(rows[i], RowAt(image.data(), i));
    return image;
}

std::size_t RowsIn(const std::uint8_t* image, std::size_t length) {
    if (length < kRowsOffset) return 0;
    const std::size_t fit = (length - kRowsOffset) / kRowSize;
    return std::min<std::size_t>(ReadU32(image + kNumEntriesOffset), fit);
}

}  // namespace qm::iftable
