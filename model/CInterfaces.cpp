/*
 * Serves interface records over a raw table image, putting off the making of a record until
 * something needs it. Refill empties the list and hands out the image to be written, and Filled
 * then lays one empty slot per row. Make fills a slot, while the At readers take their value from
 * the image as long as the slot is empty. Making happens in const methods too, so concurrent
 * readers need a lock.
 */
#include "CInterfaces.h"

#include "IfTableLayout.h"
#include "IfTableRow.h"

namespace qm {

using namespace iftable;

// Takes over the caller's pointer, which is null on return.
std::shared_ptr<CInterface> CInterfaces::Add(std::shared_ptr<CInterface>& objInterface) {
    MakeAll();
    m_untouched = false;
    m_items.push_back(objInterface);
    std::shared_ptr<CInterface> result = objInterface;
    objInterface.reset();
    return result;
}

std::size_t CInterfaces::Position(const IndexKey& vntIndexKey) const {
    const auto* position = std::get_if<std::int32_t>(&vntIndexKey);
    if (position == nullptr) throw std::out_of_range("invalid index");
    return Place(*position);
}

// Positions count from 1: of 3 items, 1 gives place 0, 3 gives 2, and 0 or 4 throws.
std::size_t CInterfaces::Place(std::int32_t position) const {
    if (position < 1 || position > Count()) throw std::out_of_range("invalid index");
    return static_cast<std::size_t>(position - 1);
}

std::shared_ptr<CInterface> CInterfaces::Item(const IndexKey& vntIndexKey) const {
    return Make(Position(vntIndexKey));
}

void CInterfaces::Remove(const IndexKey& vntIndexKey) {
    const std::size_t place = Position(vntIndexKey);
    // Erasing shifts the later places; an empty slot moved from 1 to 0 would be filled from row 0,
    // the wrong row.
    MakeAll();
    m_untouched = false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(place));
}

const std::shared_ptr<CInterface>& CInterfaces::Make(std::size_t place) const {
    std::shared_ptr<CInterface>& slot = m_items[place];
    if (slot) return slot;
    // Whoever holds a record may set it: the list number no longer vouches.
    m_untouched = false;
    std::shared_ptr<CInterface> record;
    // Spares can be fewer than the rows, or null where a record was still held.
    if (place < m_spare.size()) record = std::move(m_spare[place]);
    if (!record) record = std::make_shared<CInterface>();
    m_image.fill(m_image, place, *record);
    slot = std::move(record);
    return slot;
}

void CInterfaces::MakeAll() const {
    if (m_allMade) return;
    for (std::size_t place = 0; place < m_image.rows; ++place) Make(place);
    m_allMade = true;
    m_spare.clear();
}

// A record once made answers for its place: whoever holds it may have set it.
std::uint32_t CInterfaces::InterfaceIndexAt(std::int32_t position) const {
    const std::size_t place = Place(position);
    if (const CInterface* record = m_items[place].get()) return record->InterfaceIndex();
    return ReadU32(RowAt(m_image.bytes.data(), place) + kIndexOffset);
}

const std::u16string& CInterfaces::InterfaceDescriptionAt(std::int32_t position) const {
    const std::size_t place = Place(position);
    if (const CInterface* record = m_items[place].get()) return record->InterfaceDescription();
    return *m_image.descriptions[place];
}

std::uint32_t CInterfaces::OctetsReceivedAt(std::int32_t position) const {
    const std::size_t place = Place(position);
    if (const CInterface* record = m_items[place].get()) return record->OctetsReceived();
    return ReadU32(RowAt(m_image.bytes.data(), place) + kInOctetsOffset);
}

std::uint32_t CInterfaces::OctetsSentAt(std::int32_t position) const {
    const std::size_t place = Place(position);
    if (const CInterface* record = m_items[place].get()) return record->OctetsSent();
    return ReadU32(RowAt(m_image.bytes.data(), place) + kOutOctetsOffset);
}

TableImage& CInterfaces::Refill() {
    m_spare.clear();
    // Only a record held by nobody else is reused; the others stay with their holders, values
    // unchanged.
    for (std::shared_ptr<CInterface>& record : m_items)
        m_spare.push_back(record.use_count() == 1 ? std::move(record) : nullptr);
    m_items.clear();
    m_image.rows = 0;
    m_image.list = 0;
    m_allMade = true;
    m_untouched = true;
    return m_image;
}

void CInterfaces::Filled() {
    m_items.assign(m_image.rows, nullptr);
    // With no rows there is nothing to make, so the spares go at once.
    m_allMade = m_image.rows == 0;
    if (m_allMade) m_spare.clear();
}

}  // namespace qm
