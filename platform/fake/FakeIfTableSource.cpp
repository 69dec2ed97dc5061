/*
 * Builds table images from test rows and serves them in two steps: a null buffer asks for the
 * size, a real one for the bytes. Only the size query moves to another answer, so the fill after
 * it reads the same one. With two answers, three size queries see answers 0, 1 and 1.
 */
#include "FakeIfTableSource.h"

#include <algorithm>

#include "IfTableRow.h"

namespace qm::fake {

using namespace iftable;

iftable::Row Row::TableRow() const {
    iftable::Row r = *this;
    // The length counts all the test's bytes, even those the copy below drops: a 300-byte
    // description gives descrLen 300 unless the test sets another.
    r.physAddrLen = physAddrLen.value_or(static_cast<std::uint32_t>(physAddr.size()));
    std::copy_n(physAddr.begin(), std::min(physAddr.size(), kPhysAddrSize), r.physAddr.begin());
    r.descrLen = descrLen.value_or(static_cast<std::uint32_t>(descr.size()));
    std::copy_n(descr.begin(), std::min(descr.size(), kDescrSize), r.descr.begin());
    return r;
}

std::vector<std::uint8_t> BuildImage(const std::vector<Row>& rows,
                                     std::optional<std::uint32_t> numEntries) {
    std::vector<iftable::Row> tableRows;
    tableRows.reserve(rows.size());
    for (const Row& r : rows) tableRows.push_back(r.TableRow());
    return iftable::WriteImage(tableRows, numEntries);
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
    // A forced result comes before the size check and leaves both the buffer and *pdwSize
    // untouched.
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
