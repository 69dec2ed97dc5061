#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "Seams.h"

namespace qm::app {

// A table source whose first read begins at once on a thread of its own: the
// kernel's first full dump, long on a host of thousands of links, runs while
// the toolkit starts and builds the window. Every call of the window waits for
// that read to end and then goes to the source as before, so the window reads
// what the source answers (within the source's own snapshot life, the table
// that the read ahead took).
class FirstReadAhead final : public IIfTableSource {
  public:
    explicit FirstReadAhead(std::shared_ptr<IIfTableSource> source);
    ~FirstReadAhead() override;
    FirstReadAhead(const FirstReadAhead&) = delete;
    FirstReadAhead& operator=(const FirstReadAhead&) = delete;

    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override;
    double BootTime() const override;

  private:
    void Join() const;

    std::shared_ptr<IIfTableSource> m_source;
    mutable std::thread m_read;
};

}  // namespace qm::app
