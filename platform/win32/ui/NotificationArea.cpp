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
          // Bound at the first request the shell can take, the add after the
          // window has shown: shell32 and its libraries are no part of the
          // start-up.
          using Entry = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA);
          static const Entry entry = [] {
              HMODULE shell = LoadLibraryW(L"shell32.dll");
              return shell ? reinterpret_cast<Entry>(reinterpret_cast<void*>(
                                 GetProcAddress(shell, "Shell_NotifyIconA")))
                           : nullptr;
          }();
          return entry ? entry(message, nid) : FALSE;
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
    const int icon = m_artwork.IconOfHandle(r.hIcon);
    // A handle of an earlier screen's icons stands for the same picture at
    // this screen's size.
    if (icon != 0) nid.hIcon = m_artwork.TrayIcon(icon);
    // The shell has no icon that was never added, or deleted since: it would
    // refuse the modify (the start-up's first refresh sends one before the
    // add), and is not loaded or asked for it.
    const bool unknown = dwMessage == NIM_MODIFY && !m_wanted;
    const BOOL done = unknown ? FALSE : m_shell(dwMessage, &nid);
    const std::string tip = r.Tip();
    if (dwMessage == NIM_ADD) {
        // Kept whatever the shell answered: a refused add is tried again.
        m_wanted = true;
        m_tries = 0;
        m_added = nid;
    } else if (dwMessage == NIM_MODIFY && m_wanted && SameIcon(nid, m_added)) {
        // What a later add puts in, even while the shell shows no icon.
        if (nid.uFlags & NIF_ICON) m_added.hIcon = nid.hIcon;
        if (nid.uFlags & NIF_TIP) std::memcpy(m_added.szTip, nid.szTip, sizeof(m_added.szTip));
        if (nid.uFlags & NIF_MESSAGE) m_added.uCallbackMessage = nid.uCallbackMessage;
    } else if (dwMessage == NIM_DELETE && SameIcon(nid, m_added)) {
        m_wanted = false;
    }
    if (!done) {
        if (TraceOn()) TraceLine(std::string("tray ") + RequestName(dwMessage) + " refused");
        return 0;
    }
    if (dwMessage == NIM_ADD) {
        m_present = true;
        m_icon = (nid.uFlags & NIF_ICON) ? icon : 0;
        m_tip = (nid.uFlags & NIF_TIP) ? tip : std::string();
        if (TraceOn()) TraceLine("tray add icon " + std::to_string(m_icon) + " tip " + m_tip);
    } else if (dwMessage == NIM_MODIFY) {
        std::string line = "tray modify";
        if (m_present && SameIcon(nid, m_added)) {
            if ((nid.uFlags & NIF_ICON) && icon != m_icon) {
                m_icon = icon;
                line += " icon " + std::to_string(icon);
            }
            if ((nid.uFlags & NIF_TIP) && tip != m_tip) {
                m_tip = tip;
                line += " tip " + tip;
            }
        }
        if (TraceOn()) TraceLine(line);
    } else if (dwMessage == NIM_DELETE) {
        if (m_present && SameIcon(nid, m_added)) m_present = false;
        if (TraceOn()) TraceLine("tray delete");
    }
    return 1;
}

bool NotificationArea::Add(bool mayBeThere) {
    NOTIFYICONDATAA nid = m_added;
    bool added = m_shell(NIM_ADD, &nid) != FALSE;
    // An add that timed out may have put the icon in all the same: then the
    // shell takes a modify of it.
    if (!added && mayBeThere) {
        nid = m_added;
        added = m_shell(NIM_MODIFY, &nid) != FALSE;
    }
    m_present = added;
    if (added) {
        m_icon =
            (m_added.uFlags & NIF_ICON) ? m_artwork.IconOfHandle(ToHandle32(m_added.hIcon)) : 0;
        m_tip = (m_added.uFlags & NIF_TIP)
                    ? std::string(m_added.szTip, strnlen(m_added.szTip, shell::kSzTipSize))
                    : std::string();
    }
    if (TraceOn()) TraceLine(added ? "tray add again" : "tray add refused");
    return added;
}

void NotificationArea::TaskbarCreated() {
    if (!m_wanted) return;
    // A new taskbar shows none of the icons of the old one.
    m_present = false;
    m_tries = 0;
    Add(false);
}

bool NotificationArea::RetryAdd() {
    if (!AddPending()) return false;
    ++m_tries;
    Add(true);
    return AddPending();
}

void NotificationArea::IconsChanged() {
    const int icon = m_artwork.IconOfHandle(ToHandle32(m_added.hIcon));
    if (!m_wanted || icon == 0) return;
    m_added.hIcon = m_artwork.TrayIcon(icon);
    if (!m_present) return;
    NOTIFYICONDATAA nid = m_added;
    nid.uFlags = NIF_ICON;
    const BOOL done = m_shell(NIM_MODIFY, &nid);
    if (TraceOn())
        TraceLine(done ? "tray modify icon " + std::to_string(icon) : "tray modify refused");
}

void NotificationArea::Clear() {
    m_wanted = false;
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
