#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "CInterface.h"

namespace qm {

// A 1-based position, or a text key (no record ever has one).
using IndexKey = std::variant<std::int32_t, std::u16string>;

// The table image of one reading, whose rows a collection makes records of
// only when they are asked for.
struct TableImage {
    std::vector<std::uint8_t> bytes;
    // The rows that lie wholly inside bytes.
    std::size_t rows = 0;
    // The moment up-time 0 stands for, as the reader keeps it.
    double bootTime = 0;
    // Readings of one reader with the same number here have the same indexes
    // and descriptions in the same order; 0 tells nothing.
    std::uint64_t list = 0;
    // Each row's description, decoded at the read: the list needs them all.
    std::vector<std::shared_ptr<const std::u16string>> descriptions;
    // Writes the values of row into record, which may hold another row's.
    void (*fill)(const TableImage& image, std::size_t row, CInterface& record) = nullptr;
};

// The records of one reading, in table order. The reader's rows become
// records when first asked for (Item, a for-each, Add or Remove), so a refresh
// that shows one interface of thousands makes one record; the index,
// description and byte counters of every position are read without one.
// Not for more than one thread: a get may make a record.
class CInterfaces {
  public:
    using Enumerator = std::span<const std::shared_ptr<CInterface>>;

    // Appends the record and empties the caller's reference.
    std::shared_ptr<CInterface> Add(std::shared_ptr<CInterface>& objInterface);
    // Throws std::out_of_range("invalid index") for a position outside 1..Count or any text.
    std::shared_ptr<CInterface> Item(const IndexKey& vntIndexKey) const;
    std::shared_ptr<CInterface> operator[](const IndexKey& vntIndexKey) const {
        return Item(vntIndexKey);
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    void Remove(const IndexKey& vntIndexKey);
    Enumerator NewEnum() const {
        MakeAll();
        return m_items;
    }

    auto begin() const { return NewEnum().begin(); }
    auto end() const { return NewEnum().end(); }

    // What Item(position) would give, without making the record; the same
    // out_of_range for a position outside 1..Count.
    std::uint32_t InterfaceIndexAt(std::int32_t position) const;
    const std::u16string& InterfaceDescriptionAt(std::int32_t position) const;
    // The image's list number while no record was made, added or taken out; else 0.
    std::uint64_t List() const { return m_untouched ? m_image.list : 0; }
    std::uint32_t OctetsReceivedAt(std::int32_t position) const;
    std::uint32_t OctetsSentAt(std::int32_t position) const;

    // For the reader: empties the collection and hands out its image to be
    // filled again, its room kept. The records that nobody else holds stay
    // to be written over by the records of the same places.
    TableImage& Refill();
    // The image's rows become the collection's, none of them a record yet.
    void Filled();

  private:
    std::size_t Position(const IndexKey& vntIndexKey) const;
    std::size_t Place(std::int32_t position) const;
    const std::shared_ptr<CInterface>& Make(std::size_t place) const;
    void MakeAll() const;

    // Empty where a row of the image has not been made a record yet.
    mutable std::vector<std::shared_ptr<CInterface>> m_items;
    mutable bool m_allMade = true;
    mutable bool m_untouched = true;
    TableImage m_image;
    // By place: records of the reading before, free to be written over.
    mutable std::vector<std::shared_ptr<CInterface>> m_spare;
};

}  // namespace qm
