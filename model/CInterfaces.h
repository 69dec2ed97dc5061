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

// The records of one reading, in table order.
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
    Enumerator NewEnum() const { return m_items; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Reserve(std::size_t n) { m_items.reserve(n); }
    // Empties the collection; the records that nobody else holds go to spare,
    // in order, for the reader to write over; an empty reference stands in
    // for each that is still held.
    void Recycle(std::vector<std::shared_ptr<CInterface>>& spare);
    // Add for the reader, which keeps no reference of its own.
    void Append(std::shared_ptr<CInterface>&& objInterface) {
        m_items.push_back(std::move(objInterface));
    }

  private:
    std::size_t Position(const IndexKey& vntIndexKey) const;

    std::vector<std::shared_ptr<CInterface>> m_items;
};

}  // namespace qm
