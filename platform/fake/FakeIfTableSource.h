#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IfTableRow.h"
#include "Seams.h"

// A table source that serves images built in the test. A row here has the
// defaults of a plain Ethernet card and lengths that follow its bytes.
namespace qm::fake {

// The table's row, with a plain Ethernet card's defaults; the address and the
// description stand here as the test gives them, in place of the row's fixed
// fields, and their lengths follow them unless set. What takes the table's
// row gets TableRow(): the row's own address and description stay unused.
struct Row : iftable::Row {
    Row() {
        type = 6;
        mtu = 1500;
        adminStatus = 1;
        operStatus = 5;
    }

    std::vector<std::uint8_t> physAddr{};        // at most 8 kept
    std::optional<std::uint32_t> physAddrLen{};  // defaults to physAddr.size()
    std::string descr{};                         // bytes of bDescr, at most 256 kept
    std::optional<std::uint32_t> descrLen{};     // defaults to descr.size()

    // The row as the table holds it.
    iftable::Row TableRow() const;
};

// The image of a table; numEntries overrides the row count written in bytes 0..3.
std::vector<std::uint8_t> BuildImage(const std::vector<Row>& rows,
                                     std::optional<std::uint32_t> numEntries = {});

// One answer of the source: what the size query and the fill say.
struct Answer {
    std::vector<std::uint8_t> image{};
    std::uint32_t sizeResult = 122;  // answer to the size query
    std::optional<std::uint32_t>
        sizeReported{};  // byte count the size query writes; image size by default
    std::optional<std::uint32_t> fillResult{};  // forced answer to the fill
};

class FakeIfTableSource final : public IIfTableSource {
  public:
    // Serves the same answer until told otherwise.
    void Serve(Answer answer) { ServeInTurn({std::move(answer)}); }
    void Serve(const std::vector<Row>& rows) { Serve(Answer{.image = BuildImage(rows)}); }
    // Serves answers in turn, one per read (size query + fill); the last one stays.
    void ServeInTurn(std::vector<Answer> answers) {
        m_queue = std::move(answers);
        m_pos = 0;
        m_started = false;
    }

    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override;
    double BootTime() const override { return bootClock ? bootClock() : bootTime; }

    int calls = 0;
    int reads = 0;  // completed fills
    double bootTime = 1.7e9;
    // When set, asked on every read instead of bootTime.
    std::function<double()> bootClock;

  private:
    const Answer& Current() const;
    std::vector<Answer> m_queue;
    std::size_t m_pos = 0;
    bool m_started = false;
};

}  // namespace qm::fake
