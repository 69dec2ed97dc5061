#include "FakeIfTableSource.h"

#include <algorithm>
#include <cstring>

#include "IfTableLayout.h"

namespace qm::fake {

using namespace iftable;

std::vector<std::uint8_t> BuildImage(const std::vector<Row>& rows,
                                     std::optional<std::uint32_t> numEntries) {
    std::vector<std::uint8_t> image(ImageSize(rows.size()), 0);
    WriteU32(image.data(), numEntries.value_or(static_cast<std::uint32_t>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::uint8_t* p = image.data() + kRowsOffset + i * kRowSize;
        for (std::size_t c = 0; c < r.name.size() && c < kNameUnits; ++c) {
            p[kNameOffset + 2 * c] = static_cast<std::uint8_t>(r.name[c]);
            p[kNameOffset + 2 * c + 1] = static_cast<std::uint8_t>(r.name[c] >> 8);
        }
        WriteU32(p + kIndexOffset, r.index);
        WriteU32(p + kTypeOffset, r.type);
        WriteU32(p + kMtuOffset, r.mtu);
        WriteU32(p + kSpeedOffset, r.speed);
        WriteU32(p + kPhysAddrLenOffset,
                 r.physAddrLen.value_or(static_cast<std::uint32_t>(r.physAddr.size())));
        // copy_n: an empty vector's data() may be null, which memcpy must not see.
        std::copy_n(r.physAddr.begin(), std::min(r.physAddr.size(), kPhysAddrSize),
                    p + kPhysAddrOffset);
        WriteU32(p + kAdminStatusOffset, r.adminStatus);
        WriteU32(p + kOperStatusOffset, r.operStatus);
        WriteU32(p + kLastChangeOffset, r.lastChange);
        WriteU32(p + kInOctetsOffset, r.inOctets);
        WriteU32(p + kInUcastPktsOffset, r.inUcastPkts);
        WriteU32(p + kInNUcastPktsOffset, r.inNUcastPkts);
        WriteU32(p + kInDiscardsOffset, r.inDiscards);
        WriteU32(p + kInErrorsOffset, r.inErrors);
        WriteU32(p + kInUnknownProtosOffset, r.inUnknownProtos);
        WriteU32(p + kOutOctetsOffset, r.outOctets);
        WriteU32(p + kOutUcastPktsOffset, r.outUcastPkts);
        WriteU32(p + kOutNUcastPktsOffset, r.outNUcastPkts);
        WriteU32(p + kOutDiscardsOffset, r.outDiscards);
        WriteU32(p + kOutErrorsOffset, r.outErrors);
        WriteU32(p + kOutQLenOffset, r.outQLen);
        WriteU32(p + kDescrLenOffset,
                 r.descrLen.value_or(static_cast<std::uint32_t>(r.descr.size())));
        std::memcpy(p + kDescrOffset, r.descr.data(), std::min(r.descr.size(), kDescrSize));
    }
    return image;
}

const Answer& FakeIfTableSource::Current() const {
    static const Answer kEmpty{.image = BuildImage({})};
    if (m_queue.empty()) return kEmpty;
    return m_queue[std::min(m_pos, m_queue.size() - 1)];
}

std::uint32_t FakeIfTableSource::GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                            std::uint32_t) {
    ++calls;
    if (pIfTable == nullptr) {
        // A size query starts a read: it takes the next answer in turn.
        if (m_started && m_pos + 1 < m_queue.size()) ++m_pos;
        m_started = true;
        const Answer& a = Current();
        *pdwSize = a.sizeReported.value_or(static_cast<std::uint32_t>(a.image.size()));
        return a.sizeResult;
    }
    ++reads;
    const Answer& a = Current();
    if (a.fillResult) return *a.fillResult;
    if (*pdwSize < a.image.size()) {
        *pdwSize = static_cast<std::uint32_t>(a.image.size());
        return kErrorInsufficientBuffer;
    }
    std::copy(a.image.begin(), a.image.end(), pIfTable);
    *pdwSize = static_cast<std::uint32_t>(a.image.size());
    return kNoError;
}

}  // namespace qm::fake
