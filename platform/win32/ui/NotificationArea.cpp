#include "NotificationArea.h"

#include <cstring>

#include "Artwork.h"
#include "NotifyIconData.h"
#include "Trace.h"

namespace qm::win {

NOTIFYICONDATAA RepackRecord(const std::uint8_t* record) {
    const NotifyIconData r = NotifyIconData::Decode(record);
    NOTIFYICONDATAA nid{};
    // The 32-bit form's size stands for the same first version of the record,
    // whose 64-bit size is larger (wider handles, alignment); any other size is
    // passed on for the shell to judge.
    nid.cbSize = r.cbSize == shell::kRecordSize ? NOTIFYICONDATAA_V1_SIZE : r.cbSize;
    nid.hWnd = FromHandle32<HWND>(r.hWnd);
    nid.uID = r.uID;
    nid.uFlags = r.uFlags;
    nid.uCallbackMessage = r.uCallbackMessage;
    nid.hIcon = FromHandle32<HICON>(r.hIcon);
    // All 64 bytes as they are: the text, its NUL and the spaces behind it.
    static_assert(sizeof(nid.szTip) >= shell::kSzTipSize);
    const auto tip = r.TipBytes();
    std::memcpy(nid.szTip, tip.data(), tip.size());
    return nid;
}

NotificationArea::NotificationArea(const Artwork& artwork)
    : artwork_(artwork), shell_([](DWORD message, NOTIFYICONDATAA* nid) {
          return ::Shell_NotifyIconA(message, nid);
      }) {}

namespace {

const char* RequestName(std::uint32_t dwMessage) {
    switch (dwMessage) {
        case NIM_ADD:
            return "add";
        case NIM_MODIFY:
            return "modify";
        case NIM_DELETE:
            return "delete";
        default:
            return "request";
    }
}

bool SameIcon(const NOTIFYICONDATAA& a, const NOTIFYICONDATAA& b) {
    return a.hWnd == b.hWnd && a.uID == b.uID;
}

std::string TipOf(const NOTIFYICONDATAA& nid) {
    return std::string(nid.szTip, strnlen(nid.szTip, shell::kSzTipSize));
}

}  // namespace

int NotificationArea::Notify(std::uint32_t dwMessage, const std::uint8_t* record) {
    NOTIFYICONDATAA nid = RepackRecord(record);
    const BOOL done = shell_(dwMessage, &nid);
    const int icon = artwork_.IconOfHandle(NotifyIconData::Decode(record).hIcon);
    const std::string tip = TipOf(nid);
    if (!done) {
        if (TraceOn()) TraceLine(std::string("tray ") + RequestName(dwMessage) + " refused");
        return 0;
    }
    if (dwMessage == NIM_ADD) {
        present_ = true;
        added_ = nid;
        icon_ = (nid.uFlags & NIF_ICON) ? icon : 0;
        tip_ = (nid.uFlags & NIF_TIP) ? tip : std::string();
        if (TraceOn()) TraceLine("tray add icon " + std::to_string(icon_) + " tip " + tip_);
    } else if (dwMessage == NIM_MODIFY) {
        std::string line = "tray modify";
        if (present_ && SameIcon(nid, added_)) {
            if ((nid.uFlags & NIF_ICON) && icon != icon_) {
                icon_ = icon;
                added_.hIcon = nid.hIcon;
                line += " icon " + std::to_string(icon);
            }
            if ((nid.uFlags & NIF_TIP) && tip != tip_) {
                tip_ = tip;
                std::memcpy(added_.szTip, nid.szTip, sizeof(added_.szTip));
                line += " tip " + tip;
            }
            if (nid.uFlags & NIF_MESSAGE) added_.uCallbackMessage = nid.uCallbackMessage;
        }
        if (TraceOn()) TraceLine(line);
    } else if (dwMessage == NIM_DELETE) {
        if (present_ && SameIcon(nid, added_)) present_ = false;
        if (TraceOn()) TraceLine("tray delete");
    }
    return 1;
}

void NotificationArea::TaskbarCreated() {
    if (!present_) return;
    NOTIFYICONDATAA nid = added_;
    const BOOL done = shell_(NIM_ADD, &nid);
    if (TraceOn()) TraceLine(done ? "tray add again" : "tray add refused");
}

void NotificationArea::Clear() {
    if (!present_) return;
    NOTIFYICONDATAA nid = added_;
    shell_(NIM_DELETE, &nid);
    present_ = false;
    if (TraceOn()) TraceLine("tray delete");
}

bool NotificationArea::IsCallback(std::uint32_t message, WPARAM wParam, LPARAM lParam) const {
    return present_ && message == added_.uCallbackMessage && wParam == added_.uID &&
           static_cast<UINT>(lParam) >= WM_MOUSEFIRST && static_cast<UINT>(lParam) <= WM_MOUSELAST;
}

}  // namespace qm::win
