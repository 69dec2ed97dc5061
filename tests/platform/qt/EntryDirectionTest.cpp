// The drop-down's entries as Qt lays them out: whatever direction a link's
// name sets, what follows the name reads left to right after it.
#include <gtest/gtest.h>
#include <linux/if_arp.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTextLayout>
#include <QTextOption>
#include <QTreeWidget>

#include <clocale>
#include <cstdlib>
#include <string>

#include "FakeIfTableSource.h"
#include "FormWindow.h"
#include "IfTableLayout.h"
#include "LinkRows.h"
#include "LinuxPlatform.h"
#include "LocaleText.h"
#include "PosixPlatform.h"
#include "QtToolkit.h"
#include "TextCodec.h"
#include "frmInterfaces.h"

namespace {

using qm::lnx::detail::Description;
using qm::lnx::detail::LinkInfo;

QApplication& App() {
    static int argc = 1;
    static char name[] = "entry-direction";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// Whether the last `tail` characters of text lie left to right, in reading
// order, to the right of everything before them, on a left-to-right line.
bool TailReadsLeftToRight(const std::u16string& text, int tail) {
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QTextLayout layout(s, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const int start = static_cast<int>(s.size()) - tail;
    qreal before = 0;
    for (int i = 0; i < start; ++i) before = std::max(before, line.cursorToX(i));
    if (line.cursorToX(start) < before) return false;
    for (int i = start; i < s.size(); ++i)
        if (!(line.cursorToX(i) < line.cursorToX(i + 1))) return false;
    return true;
}

TEST(EntryDirection, WhatFollowsANameReadsLeftToRightWhateverTheNameHolds) {
    App();
    const std::u16string what = u": Ethernet";
    const int tail = static_cast<int>(what.size());
    struct Case {
        const char* name;
        const char* bytes;
        // Whether the name as it is, not isolated, turns the rest around in Qt
        // (an override does; Qt lays an embedding or an isolate of left-to-right
        // letters out as if it were not there).
        bool rawTurns;
    } cases[] = {
        {"plain", "eth0", false},
        {"right-to-left override",
         "ab\xE2\x80\xAE"
         "cd",
         true},
        {"Hebrew", "\xD7\xA9\xD7\x9C", false},
        {"a PDI before an override",
         "\xE2\x81\xA9\xE2\x80\xAE"
         "x",
         true},
        {"an isolate left open", "\xE2\x81\xA7x", false},
        {"right-to-left embedding",
         "\xE2\x80\xAB"
         "ab",
         false},
        {"an override after an isolate it closes", "\xE2\x81\xA7x\xE2\x81\xA9\xE2\x80\xAEy", true},
    };
    for (const auto& c : cases) {
        LinkInfo link;
        link.name = c.bytes;
        link.arphrd = ARPHRD_ETHER;
        const std::u16string entry = qm::ToU16(Description(link, false, ""));
        ASSERT_EQ(entry.substr(entry.size() - what.size()), what) << c.name;
        EXPECT_TRUE(TailReadsLeftToRight(entry, tail)) << c.name;
        // The check sees the fault: the name as it is, before the same text.
        EXPECT_EQ(TailReadsLeftToRight(qm::ToU16(c.bytes) + what, tail), !c.rawTurns) << c.name;
    }
}

// The window over a table of such links, as the Linux source writes their
// rows: the drop-down shows each entry, the Name cell the same name. The
// screenshots show the open list and the window with each name chosen.
TEST(EntryDirection, TheWindowShowsEveryNameAsItsEntryAndItsNameCell) {
    App();
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const char* names[] = {
        "eth0",
        "\xFF\xFE\xFD",
        "q\xC3",
        "ab\xE2\x80\xAE"
        "cd",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "\xE2\x81\xA9\xE2\x80\xAE"
        "x1",
    };
    std::vector<qm::fake::Row> rows;
    std::vector<std::u16string> entries, cells;
    for (const char* name : names) {
        LinkInfo link;
        link.name = name;
        link.arphrd = ARPHRD_ETHER;
        qm::fake::Row row;
        row.name = qm::lnx::detail::NameText(link);
        row.index = static_cast<std::uint32_t>(rows.size() + 2);
        row.descr = qm::posix::detail::EncodeForLocale(Description(link, false, ""),
                                                       qm::iftable::kDescrSize);
        rows.push_back(row);
        entries.push_back(qm::ToU16(Description(link, false, "")));
        cells.push_back(row.name);
    }
    auto source = std::make_shared<qm::fake::FakeIfTableSource>();
    source->Serve(rows);
    qm::qt::QtToolkit toolkit;
    qm::frmInterfaces form(toolkit, qm::Seams{source, nullptr, qm::posix::MakeAnsiDecoder()},
                           qm::posix::MakeDateTimeText());
    toolkit.Create(form);
    toolkit.Load();
    toolkit.Show();
    auto* window = toolkit.Window();
    const QString dir = QM_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(window->Combo1->itemText(static_cast<int>(i)).toStdU16String(), entries[i]) << i;
        toolkit.SetComboListIndex(static_cast<int>(i));
        QApplication::processEvents();
        const QString cell = window->lvInterfaceInfo->topLevelItem(0)->text(1);
        EXPECT_EQ(cell.toStdU16String(), cells[i]) << i;
        window->grab().save(QString("%1/entry-direction-window-%2.png").arg(dir).arg(i));
    }
    window->Combo1->showPopup();
    QApplication::processEvents();
    window->Combo1->view()->window()->grab().save(dir + "/entry-direction-list.png");
    window->Combo1->hidePopup();
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
