/*
 * Builds the real form on the Win32 toolkit over interface rows that a test supplies, or over a
 * table source of its own. A test then drives the form through kit, by Create, Load and Show or by
 * Run.
 */
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Artwork.h"
#include "FakeIfTableSource.h"
#include "Win32Platform.h"
#include "Win32Toolkit.h"
#include "frmInterfaces.h"

// The window itself on the Win32 toolkit, over a table of the test's own.
namespace qm::test {

inline fake::Row Adapter(std::uint32_t index, const std::string& description) {
    fake::Row row;
    // Index 12 gives the digit 2, so names repeat after ten rows while indexes stay distinct.
    row.name = u"\\DEVICE\\TCPIP_{" + std::u16string(1, u'0' + index % 10) + u"}";
    row.index = index;
    row.descr = description;
    return row;
}

struct Program {
    explicit Program(const std::vector<fake::Row>& rows,
                     std::shared_ptr<IIfTableSource> table = nullptr) {
        source->Serve(rows);
        form = std::make_unique<frmInterfaces>(
            kit, Seams{table ? std::move(table) : source, nullptr, nullptr},
            std::make_shared<win::Win32DateTimeText>(0x0409));  // en-US
    }
    HWND Window() const { return win::FromHandle32<HWND>(kit.hWnd()); }

    // Members are destroyed in reverse order, so the form goes before its toolkit.
    std::shared_ptr<fake::FakeIfTableSource> source = std::make_shared<fake::FakeIfTableSource>();
    win::Win32Toolkit kit;
    std::unique_ptr<frmInterfaces> form;
};

}  // namespace qm::test
