#include "NotificationArea.h"

#include <cstring>

#include "Artwork.h"
#include "Trace.h"

namespace qm::win {

NOTIFYICONDATAA RepackRecord(const NotifyIconData& r) {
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

NOTIFYICONDATAA RepackRecord(const std::uint8_t* record) {
    return RepackRecord(NotifyIconData::Decode(record));
}

NotificationArea::NotificationArea(const Artwork& artwork)
    : m_artwork(artwork), m_shell([](DWORD message, NOTIFYICONDATAA* nid) {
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

}  // namespace

int NotificationArea::Notify(std::uint32_t dwMessage, const std::uint8_t* record) {
    const NotifyIconData r = NotifyIconData::Decode(record);
    NOTIFYICONDATAA nid = RepackRecord(r);
    const BOOL done = m_shell(dwMessage, &nid);
    const int icon = m_artwork.IconOfHandle(r.hIcon);
    const std::string tip = r.Tip();
    if (!done) {
        if (TraceOn()) TraceLine(std::string("tray ") + RequestName(dwMessage) + " refused");
        return 0;
    }
    if (dwMessage == NIM_ADD) {
        m_present = true;
        m_added = nid;
        m_icon = (nid.uFlags & NIF_ICON) ? icon : 0;
        m_tip = (nid.uFlags & NIF_TIP) ? tip : std::string();
        if (TraceOn()) TraceLine("tray add icon " + std::to_string(m_icon) + " tip " + m_tip);
    } else if (dwMessage == NIM_MODIFY) {
        std::string line = "tray modify";
        if (m_present && SameIcon(nid, m_added)) {
            if ((nid.uFlags & NIF_ICON) && icon != m_icon) {
                m_icon = icon;
                m_added.hIcon = nid.hIcon;
                line += " icon " + std::to_string(icon);
            }
            if ((nid.uFlags & NIF_TIP) && tip != m_tip) {
                m_tip = tip;
                std::memcpy(m_added.szTip, nid.szTip, sizeof(m_added.szTip));
                line += " tip " + tip;
            }
            if (nid.uFlags & NIF_MESSAGE) m_added.uCallbackMessage = nid.uCallbackMessage;
        }
        if (TraceOn()) TraceLine(line);
    } else if (dwMessage == NIM_DELETE) {
        if (m_present && SameIcon(nid, m_added)) m_present = false;
        if (TraceOn()) TraceLine("tray delete");
    }
    return 1;
}

void NotificationArea::TaskbarCreated() {
    if (!m_present) return;
    NOTIFYICONDATAA nid = m_added;
    const BOOL done = m_shell(NIM_ADD, &nid);
    if (TraceOn()) TraceLine(done ? "tray add again" : "tray add refused");
}

void NotificationArea::Clear() {
    if (!m_present) return;
    NOTIFYICONDATAA nid = m_added;
    m_shell(NIM_DELETE, &nid);
    m_present = false;
    if (TraceOn()) TraceLine("tray delete");
}

bool NotificationArea::IsCallback(std::uint32_t message, WPARAM wParam, LPARAM lParam) const {
    return m_present && message == m_added.uCallbackMessage && wParam == m_added.uID &&
           static_cast<UINT>(lParam) >= WM_MOUSEFIRST && static_cast<UINT>(lParam) <= WM_MOUSELAST;
}

}  // namespace qm::win
