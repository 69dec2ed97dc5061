#include "CInterfaces.h"

namespace qm {

std::shared_ptr<CInterface> CInterfaces::Add(std::shared_ptr<CInterface>& objInterface) {
    m_items.push_back(objInterface);
    std::shared_ptr<CInterface> result = objInterface;
    objInterface.reset();
    return result;
}

std::size_t CInterfaces::Position(const IndexKey& vntIndexKey) const {
    const auto* position = std::get_if<std::int32_t>(&vntIndexKey);
    if (position == nullptr || *position < 1 || *position > Count())
        throw std::out_of_range("invalid index");
    return static_cast<std::size_t>(*position - 1);
}

std::shared_ptr<CInterface> CInterfaces::Item(const IndexKey& vntIndexKey) const {
    return m_items[Position(vntIndexKey)];
}

void CInterfaces::Recycle(std::vector<std::shared_ptr<CInterface>>& spare) {
    for (std::shared_ptr<CInterface>& record : m_items)
        spare.push_back(record.use_count() == 1 ? std::move(record) : nullptr);
    m_items.clear();
}

void CInterfaces::Remove(const IndexKey& vntIndexKey) {
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
}

}  // namespace qm
