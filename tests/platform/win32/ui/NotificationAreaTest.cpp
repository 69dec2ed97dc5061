// The window's 32-bit record as the 64-bit one the shell takes, and the
// notification area's bookkeeping around the shell's answers.
#include "NotificationArea.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Artwork.h"
#include "LittleEndian.h"
#include "NotifyIconData.h"
#include "SystemMetrics.h"
#include "Win32TestSupport.h"
#include "Win32Toolkit.h"

namespace {

using qm::WriteU32;

struct Record {
    std::uint32_t cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon;
    std::string tip;  // the field's 64 bytes up to where the string ends; spaces follow
};

// Lays the record out as the window holds it: six little-endian 32-bit fields at offsets 0 to 20,
// then the tip at 24, which makes 24 + 64 = 88 bytes. A tip of 36 characters, its NUL counted, is
// followed by 28 spaces; an empty one leaves the field all zero, and one longer than 64 is cut
// there.
std::array<std::uint8_t, qm::shell::kRecordSize> Bytes(const Record& r) {
    std::array<std::uint8_t, qm::shell::kRecordSize> b{};
    WriteU32(b.data() + 0, r.cbSize);
    WriteU32(b.data() + 4, r.hWnd);
    WriteU32(b.data() + 8, r.uID);
    WriteU32(b.data() + 12, r.uFlags);
    WriteU32(b.data() + 16, r.uCallbackMessage);
    WriteU32(b.data() + 20, r.hIcon);
    std::memset(b.data() + 24, r.tip.empty() ? 0 : ' ', 64);
    std::memcpy(b.data() + 24, r.tip.data(), std::min<std::size_t>(r.tip.size(), 64));
    return b;
}

// The three fields after the record are the values expected where repacking may change them; the
// others are compared with the record itself.
struct RepackCase {
    const char* name;
    Record record;
    DWORD cbSize;
    ULONG_PTR hWnd;
    ULONG_PTR hIcon;
};

// The tips are built with an explicit length so that the string keeps its NUL; without it the
// constructor would stop short of the NUL and spaces would follow the text directly.
const RepackCase kRepackCases[] = {
    {"TheFilledRecordKeepsItsFields",
     {88, 0x00012345, 1, 7, 512, 0x00056789,
      std::string("Bytes received: 1234 Bytes sent: 56\0", 36)},
     NOTIFYICONDATAA_V1_SIZE,
     0x00012345,
     0x00056789},
    {"TheZeroRecordStaysZero", {0, 0, 0, 0, 0, 0, std::string()}, 0, 0, 0},
    // 32-bit handles with the top bit set widen the way Windows widens them.
    {"HandlesWidenWithTheirSign",
     {88, 0x80000010, 1, 7, 512, 0xFFFF0002, std::string("Bytes received: 0 Bytes sent: 0\0", 32)},
     NOTIFYICONDATAA_V1_SIZE,
     static_cast<ULONG_PTR>(0xFFFFFFFF80000010ull),
     static_cast<ULONG_PTR>(0xFFFFFFFFFFFF0002ull)},
    {"AnotherSizeIsPassedOnAsItIs", {504, 1, 2, 3, 4, 5, std::string("x\0", 2)}, 504, 1, 5},
};

class Repack : public ::testing::TestWithParam<RepackCase> {};

TEST_P(Repack, GivesTheShellTheSameFieldsInItsOwnForm) {
    const RepackCase& c = GetParam();
    const auto bytes = Bytes(c.record);
    const NOTIFYICONDATAA nid = qm::win::RepackRecord(bytes.data());
    EXPECT_EQ(nid.cbSize, c.cbSize);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(nid.hWnd), c.hWnd);
    EXPECT_EQ(nid.uID, c.record.uID);
    EXPECT_EQ(nid.uFlags, c.record.uFlags);
    EXPECT_EQ(nid.uCallbackMessage, c.record.uCallbackMessage);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(nid.hIcon), c.hIcon);
    // All 64 tip bytes: the text, its NUL and the spaces behind it.
    EXPECT_EQ(std::string(nid.szTip, 64),
              std::string(reinterpret_cast<const char*>(bytes.data() + 24), 64));
}

// Names each run after its case, so the names may hold only letters, digits and underscores and
// must differ from one another.
INSTANTIATE_TEST_SUITE_P(Records, Repack, ::testing::ValuesIn(kRepackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The size given for an 88-byte record must end exactly behind 64 tip bytes, although the
// structure's own szTip may be longer.
TEST(Repack, TheFirstVersionOfTheRecordHoldsTheWholeTip) {
    EXPECT_EQ(NOTIFYICONDATAA_V1_SIZE, offsetof(NOTIFYICONDATAA, szTip) + 64);
    EXPECT_GE(sizeof(NOTIFYICONDATAA::szTip), 64u);
}

// The notification area over a shell that notes each request and answers as told.
class Area : public ::testing::Test {
  protected:
    // The record is copied, so what was noted stays as it was at the time of the call.
    struct Call {
        DWORD message;
        NOTIFYICONDATAA nid;
    };

    Area() : artwork(GetModuleHandleW(nullptr), 96), area(artwork) {
        area.SetShellCall([this](DWORD message, NOTIFYICONDATAA* nid) {
            calls.push_back({message, *nid});
            return answer;
        });
    }

    int Send(std::uint32_t message, std::uint32_t hIcon, const std::string& tip) {
        const auto bytes = Bytes({88, 0x00010020, 1, 7, 512, hIcon, tip + std::string(1, '\0')});
        return area.Notify(message, bytes.data());
    }

    // Declared before area, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    qm::win::Artwork artwork;
    qm::win::NotificationArea area;
    std::vector<Call> calls;
    BOOL answer = TRUE;
};

// Four requests are expected: the add, the modify, the add sent again for the new taskbar, and one
// delete. The second Clear finds nothing present and asks the shell for nothing.
TEST_F(Area, AnAddedIconGoesBackWhenTheTaskbarIsCreatedAnewAndGoesWhenCleared) {
    EXPECT_EQ(Send(NIM_ADD, artwork.IconHandle(4), "Bytes received: 1 Bytes sent: 2"), 1);
    EXPECT_EQ(Send(NIM_MODIFY, artwork.IconHandle(2), "Bytes received: 5 Bytes sent: 2"), 1);
    EXPECT_TRUE(area.Present());
    area.TaskbarCreated();
    area.Clear();
    area.Clear();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].message, static_cast<DWORD>(NIM_ADD));
    // The icon as the last modify left it.
    EXPECT_EQ(calls[2].nid.hIcon, artwork.TrayIcon(2));
    EXPECT_STREQ(calls[2].nid.szTip, "Bytes received: 5 Bytes sent: 2");
    EXPECT_EQ(calls[3].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(calls[3].nid.hWnd, reinterpret_cast<HWND>(0x00010020));
    EXPECT_FALSE(area.Present());
}

// Clear also gives up the add still waiting, so the taskbar's coming afterwards sends nothing and
// the refused add stays the only request.
TEST_F(Area, ARefusedAddLeavesNothingToClear) {
    answer = FALSE;
    EXPECT_EQ(Send(NIM_ADD, artwork.IconHandle(4), "tip"), 0);
    EXPECT_FALSE(area.Present());
    area.Clear();
    area.TaskbarCreated();
    EXPECT_EQ(calls.size(), 1u);
}

// The program started before the shell's tray was ready: the taskbar's coming
// puts in the icon the refreshes have kept up to date since.
TEST_F(Area, ARefusedAddGoesInWhenTheTaskbarIsCreated) {
    answer = FALSE;
    EXPECT_EQ(Send(NIM_ADD, artwork.IconHandle(4), "Bytes received: 1 Bytes sent: 2"), 0);
    // The modify is answered with 0, but its icon and tip are kept: the add sent later carries
    // them and not those of the first add.
    EXPECT_EQ(Send(NIM_MODIFY, artwork.IconHandle(2), "Bytes received: 5 Bytes sent: 2"), 0);
    EXPECT_TRUE(area.AddPending());
    answer = TRUE;
    area.TaskbarCreated();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[2].nid.hIcon, artwork.TrayIcon(2));
    EXPECT_STREQ(calls[2].nid.szTip, "Bytes received: 5 Bytes sent: 2");
    EXPECT_TRUE(area.Present());
    EXPECT_FALSE(area.AddPending());
    area.Clear();
    EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(Area, ARefusedAddIsTriedAgainABoundedNumberOfTimes) {
    answer = FALSE;
    Send(NIM_ADD, artwork.IconHandle(4), "tip");
    // RetryAdd returns true while another try is left, so the last try returns false and is not
    // counted here. With five tries, tries would end at 4 and the shell would have had 1 + 2 * 5 =
    // 11 requests. The limit of 1000 keeps a retry that never gives up from hanging the test.
    int tries = 0;
    while (area.RetryAdd()) ASSERT_LT(++tries, 1000);
    EXPECT_EQ(tries + 1, qm::win::NotificationArea::kAddTries);
    EXPECT_FALSE(area.AddPending());
    // Once the tries are spent, a further call sends nothing, which the count below also proves.
    EXPECT_FALSE(area.RetryAdd());
    // Each try is an add, then a modify in case an add that timed out put it in.
    EXPECT_EQ(calls.size(), 1u + 2u * qm::win::NotificationArea::kAddTries);
    // The taskbar still brings it once the tries are spent.
    answer = TRUE;
    area.TaskbarCreated();
    EXPECT_TRUE(area.Present());
}

TEST_F(Area, AnIconThatATimedOutAddPutInIsTakenAsPresent) {
    answer = FALSE;
    Send(NIM_ADD, artwork.IconHandle(4), "tip");
    // The shell has it after all: another add is refused, a modify taken.
    area.SetShellCall([this](DWORD message, NOTIFYICONDATAA* nid) {
        calls.push_back({message, *nid});
        return message == NIM_MODIFY;
    });
    // False here means that no further try is needed: the add was refused, but the accepted modify
    // shows that the icon is there.
    EXPECT_FALSE(area.RetryAdd());
    EXPECT_TRUE(area.Present());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[2].message, static_cast<DWORD>(NIM_MODIFY));
}

TEST_F(Area, IconsOfAnotherScreenReplaceTheShownOneAndStandForTheSamePictures) {
    Send(NIM_ADD, artwork.IconHandle(3), "tip");
    const std::uint32_t old = artwork.IconHandle(3);
    artwork.SetDpi(192);
    area.IconsChanged();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(calls[1].nid.hIcon, artwork.TrayIcon(3));
    // The handle must really have changed, or sending the old one below would prove nothing.
    EXPECT_NE(qm::win::ToHandle32(artwork.TrayIcon(3)), old);
    // A record that still names the old handle sends the new one.
    Send(NIM_MODIFY, old, "tip");
    EXPECT_EQ(calls[2].nid.hIcon, artwork.TrayIcon(3));
    EXPECT_EQ(artwork.IconOfHandle(old), 3);
}

// A modify reaches the shell only while the icon is there. After an add it is the second request
// and is answered 1; after an add and a delete the count stays at 2 and the answer is 0.
TEST_F(Area, AModifyOfAnIconNeverAddedOrDeletedIsRefusedWithoutTheShell) {
    struct Case {
        const char* name;
        std::vector<DWORD> before;
        std::size_t calls;  // the shell's, the modify's included
        int answered;
    } cases[] = {
        {"nothing added", {}, 0, 0},
        {"added", {NIM_ADD}, 2, 1},
        {"added and deleted", {NIM_ADD, NIM_DELETE}, 2, 0},
        {"added, deleted, added again", {NIM_ADD, NIM_DELETE, NIM_ADD}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an area of its own, so nothing added in an earlier case is still
        // present.
        qm::win::NotificationArea fresh(artwork);
        calls.clear();
        fresh.SetShellCall([this](DWORD message, NOTIFYICONDATAA* nid) {
            calls.push_back({message, *nid});
            return TRUE;
        });
        const auto record = [&](std::uint32_t message) {
            const auto bytes =
                Bytes({88, 0x00010020, 1, 7, 512, artwork.IconHandle(2), std::string("tip\0", 4)});
            return fresh.Notify(message, bytes.data());
        };
        for (DWORD message : c.before) record(message);
        EXPECT_EQ(record(NIM_MODIFY), c.answered);
        EXPECT_EQ(calls.size(), c.calls);
    }
}

// The two requests are the add and the delete; neither the new taskbar nor Clear adds a third.
TEST_F(Area, ADeletedIconIsNotPutBack) {
    Send(NIM_ADD, artwork.IconHandle(1), "tip");
    Send(NIM_DELETE, artwork.IconHandle(1), "tip");
    area.TaskbarCreated();
    area.Clear();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Area, OnlyTheAddedIconsMouseMessagesAreCallbacks) {
    Send(NIM_ADD, artwork.IconHandle(1), "tip");
    // The message 512 and the id 1 are those Send puts in the record. A different id or message is
    // turned down, and so is the last value 0x00410020 although both match, so all three arguments
    // count.
    EXPECT_TRUE(area.IsCallback(512, 1, 514));
    EXPECT_TRUE(area.IsCallback(512, 1, 517));
    EXPECT_FALSE(area.IsCallback(512, 2, 514));
    EXPECT_FALSE(area.IsCallback(512, 1, 0x00410020));
    EXPECT_FALSE(area.IsCallback(513, 1, 514));
}

TEST(Artwork, IconsAreReloadedAtTheSizesOfAnotherScreen) {
    qm::win::Artwork artwork(GetModuleHandleW(nullptr), 96);
    // Starts at the size already loaded and ends by going back to it, so growing, shrinking and
    // staying the same are all covered.
    for (UINT dpi : {96u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        artwork.SetDpi(dpi);
        EXPECT_EQ(artwork.Dpi(), dpi);
        EXPECT_EQ(qm::test::IconWidth(artwork.TrayIcon(1)), qm::win::MetricAt(SM_CXSMICON, dpi));
        EXPECT_EQ(qm::test::IconWidth(artwork.WindowIcon(true)),
                  qm::win::MetricAt(SM_CXSMICON, dpi));
        EXPECT_EQ(qm::test::IconWidth(artwork.WindowIcon(false)),
                  qm::win::MetricAt(SM_CXICON, dpi));
    }
}

TEST(Artwork, IconHandlesNameTheirPicturesAndNothingElse) {
    qm::win::Artwork artwork(GetModuleHandleW(nullptr), 96);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(artwork.IconHandle(n), 0u);
        EXPECT_EQ(artwork.IconOfHandle(artwork.IconHandle(n)), n);
        EXPECT_EQ(qm::win::FromHandle32<HICON>(artwork.IconHandle(n)), artwork.TrayIcon(n));
    }
    // Pictures are numbered from 1, which leaves 0 to say that a handle names none; a number
    // outside the pictures throws instead.
    EXPECT_EQ(artwork.IconOfHandle(0), 0);
    EXPECT_EQ(artwork.IconOfHandle(0x7FFF0001u), 0);
    EXPECT_THROW(artwork.IconHandle(5), std::out_of_range);
}

}  // namespace
