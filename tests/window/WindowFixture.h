/*
 * Puts the real form on a fake toolkit and a fake table source, so that tests can raise events and
 * look at what the window did. Start or StartServed builds and loads the form and has to come
 * before any other event; TickWith then changes the table and fires the timer. TearDown fails a
 * test in which an event handler left an error, unless the test set expectHandlerError.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EventBoundary.h"
#include "FakeIfTableSource.h"
#include "FakeToolkit.h"
#include "frmInterfaces.h"

namespace qm::test {

// Stands in for the message box: it keeps the prompts in order and drops the second argument.
class CountingMessageBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string&) override {
        prompts.push_back(prompt);
    }
    std::vector<std::u16string> prompts;
};

inline fake::Row Nic(std::uint32_t index, std::string descr, std::u16string name = u"") {
    fake::Row r;
    r.index = index;
    r.descr = std::move(descr);
    // Without a name, the last digit of the index makes one: 1 gives nic1, 12 gives nic2.
    r.name = name.empty() ? u"nic" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10))
                          : std::move(name);
    return r;
}

// A window on the recording toolkit, reading tables that the test serves.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetEventErrors(); }
    void TearDown() override {
        if (!expectHandlerError) {
            EXPECT_EQ(LastEventError(), "");
        }
    }

    void Start(const std::vector<fake::Row>& rows) {
        source->Serve(rows);
        StartServed();
    }
    // For tests that have prepared the source themselves.
    void StartServed() {
        form = std::make_unique<frmInterfaces>(toolkit, Seams{source, messageBox, nullptr});
        toolkit.Load(*form);
    }

    // Serves rows from now on and lets the timer tick once.
    void TickWith(const std::vector<fake::Row>& rows) {
        source->Serve(rows);
        toolkit.Tick();
    }

    const std::u16string& CellText(int row) const {
        // Rows count from 1; row 0 wraps to a huge index, on which at() throws.
        return toolkit.cells.at(static_cast<std::size_t>(row - 1)).shown;
    }
    std::vector<int> CellWriteCounts() const {
        std::vector<int> counts;
        for (const auto& c : toolkit.cells) counts.push_back(c.writes);
        return counts;
    }
    std::size_t LogSize() const { return toolkit.log.size(); }
    std::vector<std::string> LogSince(std::size_t from) const {
        return {toolkit.log.begin() + static_cast<std::ptrdiff_t>(from), toolkit.log.end()};
    }

    std::shared_ptr<fake::FakeIfTableSource> source = std::make_shared<fake::FakeIfTableSource>();
    std::shared_ptr<CountingMessageBox> messageBox = std::make_shared<CountingMessageBox>();
    fake::FakeToolkit toolkit;
    // Declared after the toolkit and so destroyed before it, since the form is built on it.
    std::unique_ptr<frmInterfaces> form;
    bool expectHandlerError = false;
};

}  // namespace qm::test
