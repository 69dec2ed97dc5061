#include "FirstReadAhead.h"

#include <utility>

namespace qm::app {

FirstReadAhead::FirstReadAhead(std::shared_ptr<IIfTableSource> source)
    : m_source(std::move(source)), m_read([source = m_source] {
          // The size query reads the table; its answer is asked again by the window.
          std::uint32_t size = 0;
          source->GetIfTable(nullptr, &size, 0);
      }) {}

FirstReadAhead::~FirstReadAhead() {
    Join();
}

void FirstReadAhead::Join() const {
    // Only the window's thread calls the source, and the first call joins.
    if (m_read.joinable()) m_read.join();
}

std::uint32_t FirstReadAhead::GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                                         std::uint32_t bOrder) {
    Join();
    return m_source->GetIfTable(pIfTable, pdwSize, bOrder);
}

double FirstReadAhead::BootTime() const {
    Join();
    return m_source->BootTime();
}

}  // namespace qm::app
