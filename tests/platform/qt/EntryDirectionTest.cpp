// The drop-down's entries as Qt lays them out: whatever direction a link's
// name sets, what follows the name reads left to right after it.
#include <gtest/gtest.h>
#include <linux/if_arp.h>

#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <cstdlib>
#include <string>

#include "LinkRows.h"
#include "TextCodec.h"

namespace {

using qm::lnx::detail::Description;
using qm::lnx::detail::LinkInfo;

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "entry-direction";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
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

}  // namespace
