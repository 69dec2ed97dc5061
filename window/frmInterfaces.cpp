#include "frmInterfaces.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "InterfaceRows.h"
#include "Texts.h"

namespace qm {

int ActivityState(std::uint32_t bytesReceived, std::uint32_t bytesSent,
                  std::uint32_t previousReceived, std::uint32_t previousSent) {
    const bool receiving = bytesReceived > previousReceived;
    const bool sending = bytesSent > previousSent;
    return 1 + (receiving ? 1 : 0) + (sending ? 2 : 0);
}

std::optional<std::int32_t> TrayEventCode(float X, int scaleMode, double twipsPerPixelX) {
    const double v = scaleMode == kScalePixels ? static_cast<double>(X)
                                               : static_cast<double>(X) / twipsPerPixelX;
    if (!std::isfinite(v)) return std::nullopt;
    double r = std::floor(v);
    const double rest = v - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    if (r < std::numeric_limits<std::int32_t>::min() ||
        r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

frmInterfaces::frmInterfaces(IToolkit& toolkit, Seams seams,
                             std::shared_ptr<const IDateTimeText> dateTimeText)
    : m_toolkit(toolkit),
      m_seams(std::move(seams)),
      m_dateTimeText(dateTimeText ? std::move(dateTimeText) : MakePlainDateTimeText()) {}

void frmInterfaces::Form_Load() {
    m_toolkit.AddColumn(u"Parameter", 3000);
    m_toolkit.AddColumn(u"Value", 1600);
    for (const InterfaceRow& row : kInterfaceRows) m_toolkit.AddRow(std::u16string(row.label));

    m_ipHelper = std::make_shared<CIpHelper>(m_seams);

    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        for (const std::shared_ptr<CInterface>& record : reading->NewEnum()) {
            m_toolkit.ComboAddItem(record->InterfaceDescription());
            m_entries.push_back({record->InterfaceIndex(), record->InterfaceDescription()});
        }
    }

    if (m_toolkit.ComboListCount() > 0) {
        // Raises Combo1_Click: the first refresh runs here.
        m_toolkit.SetComboListIndex(0);
    } else {
        // Nothing to show yet; the ticks pick interfaces up when they appear.
        m_toolkit.SetCaption(Label::lblRecv,
                             GroupedNumberText(m_ipHelper->BytesReceived(), kTwelvePlaces));
        m_toolkit.SetCaption(Label::lblSent,
                             GroupedNumberText(m_ipHelper->BytesSent(), kTwelvePlaces));
    }

    m_toolkit.Show();
    m_toolkit.Refresh();

    m_nid.cbSize = static_cast<std::uint32_t>(shell::kRecordSize);
    m_nid.hWnd = m_toolkit.hWnd();
    m_nid.uID = 1;
    m_nid.uFlags = shell::kNifMessage | shell::kNifIcon | shell::kNifTip;
    m_nid.uCallbackMessage = shell::kWmMouseMove;
    m_nid.hIcon = m_toolkit.ImageList1IconHandle(4);

    const std::uint32_t received = m_ipHelper->BytesReceived();
    const std::uint32_t sent = m_ipHelper->BytesSent();
    m_nid.szTip = TipText(received, sent);

    Notify(shell::kNimAdd);
}

void frmInterfaces::Timer1_Timer() {
    RefreshSelected();
}

void frmInterfaces::Combo1_Click() {
    RefreshSelected();
}

void frmInterfaces::RefreshSelected() {
    const int position = m_toolkit.ComboListIndex() + 1;
    if (position > std::numeric_limits<std::int16_t>::max()) throw std::overflow_error("overflow");
    UpdateInterfaceView(static_cast<std::int16_t>(position));
}

bool frmInterfaces::ListMatches(const CInterfaces& reading) const {
    if (static_cast<std::size_t>(reading.Count()) != m_entries.size()) return false;
    std::size_t i = 0;
    for (const std::shared_ptr<CInterface>& record : reading) {
        const Entry& e = m_entries[i++];
        if (record->InterfaceIndex() != e.index || record->InterfaceDescription() != e.description)
            return false;
    }
    return true;
}

void frmInterfaces::FollowTable(const CInterfaces& reading) {
    const int selected = m_toolkit.ComboListIndex();
    std::optional<std::uint32_t> chosen;
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_entries.size())
        chosen = m_entries[static_cast<std::size_t>(selected)].index;

    // Entries whose interface went, from the back so the places ahead hold.
    std::unordered_map<std::uint32_t, int> wanted;
    for (const std::shared_ptr<CInterface>& record : reading) ++wanted[record->InterfaceIndex()];
    std::unordered_map<std::uint32_t, int> kept;
    std::vector<bool> keep(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::uint32_t index = m_entries[i].index;
        keep[i] = kept[index] < wanted[index];
        if (keep[i]) ++kept[index];
    }
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (keep[i]) continue;
        m_toolkit.ComboRemoveItem(static_cast<int>(i));
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Then the table's order: entries in place are renamed, new ones go in
    // where they stand, and an interface that moved is taken out and put back.
    std::size_t place = 0;
    for (const std::shared_ptr<CInterface>& record : reading) {
        const std::uint32_t index = record->InterfaceIndex();
        const std::u16string& description = record->InterfaceDescription();
        const int at = static_cast<int>(place);
        if (place < m_entries.size() && m_entries[place].index == index) {
            --kept[index];
        } else if (kept[index] == 0) {
            m_toolkit.ComboInsertItem(at, description);
            m_entries.insert(m_entries.begin() + at, Entry{index, description});
        } else {
            std::size_t from = place + 1;
            while (m_entries[from].index != index) ++from;
            m_toolkit.ComboRemoveItem(static_cast<int>(from));
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(from));
            m_toolkit.ComboInsertItem(at, description);
            m_entries.insert(m_entries.begin() + at, Entry{index, description});
            --kept[index];
        }
        Entry& entry = m_entries[place];
        if (entry.description != description) {
            m_toolkit.ComboSetItemText(at, description);
            entry.description = description;
        }
        ++place;
    }

    // The choice stays on its interface; when that went, on the first entry.
    // Insertions and moves of others kept the selection on it already.
    int choice = m_entries.empty() ? -1 : 0;
    const int now = m_toolkit.ComboListIndex();
    if (chosen && now >= 0 && m_entries[static_cast<std::size_t>(now)].index == *chosen) {
        choice = now;
    } else if (chosen) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].index != *chosen) continue;
            choice = static_cast<int>(i);
            break;
        }
    }
    // Quietly: this refresh goes on with the new position itself.
    if (now != choice) m_toolkit.SetComboListIndexQuietly(choice);
}

int frmInterfaces::PlaceIn(const CInterfaces& reading, std::size_t entry) const {
    int position = 0;
    for (const std::shared_ptr<CInterface>& record : reading) {
        ++position;
        if (record->InterfaceIndex() == m_entries[entry].index) return position;
    }
    return 0;
}

void frmInterfaces::UpdateInterfaceView(std::int16_t vntPosition) {
    int selected = vntPosition - 1;
    std::int32_t position = vntPosition;
    std::int32_t count = 0;
    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        count = reading->Count();
        // An interface came or went: the list follows the table, except while
        // the user has it open and is choosing from what it shows.
        if (!ListMatches(*reading)) {
            if (!m_toolkit.ComboDroppedDown()) {
                FollowTable(*reading);
                selected = m_toolkit.ComboListIndex();
                position = selected + 1;
            } else if (selected >= 0 && static_cast<std::size_t>(selected) < m_entries.size()) {
                position = PlaceIn(*reading, static_cast<std::size_t>(selected));
            } else {
                position = 0;
            }
        }
    }
    if (position < 1 || position > count) return;
    if (selected < 0 || static_cast<std::size_t>(selected) >= m_entries.size()) return;

    std::shared_ptr<CInterface> current;
    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        // The table changed between the two reads; the next refresh follows it.
        if (position > reading->Count()) return;
        current = reading->Item(position);
    }
    // Renamed or replaced between the two reads: showing it now would put its
    // values under the entry's old name. The next refresh renews the entry.
    const Entry& entry = m_entries[static_cast<std::size_t>(selected)];
    if (current->InterfaceIndex() != entry.index ||
        current->InterfaceDescription() != entry.description)
        return;

    if (!m_PreviousInterface) m_PreviousInterface = std::make_shared<CInterface>();

    const bool writeAll = !m_allRowsWritten;
    // A refresh that fails part way leaves cells the comparison cannot vouch for.
    m_allRowsWritten = false;
    ListRows& rows = m_toolkit.ListItems();
    for (int row = 1; row <= kRowCount; ++row) {
        if (writeAll || RowDiffers(row, *current, *m_PreviousInterface))
            rows.SetSubItem(row, RowText(row, *current, *m_dateTimeText));
    }

    TrafficSummary();

    m_PreviousInterface = current;
    m_allRowsWritten = true;
}

void frmInterfaces::TrafficSummary() {
    const std::uint32_t received = m_ipHelper->BytesReceived();
    const std::uint32_t sent = m_ipHelper->BytesSent();
    m_toolkit.SetCaption(Label::lblRecv, GroupedNumberText(received, kTwelvePlaces));
    m_toolkit.SetCaption(Label::lblSent, GroupedNumberText(sent, kTwelvePlaces));

    const int n = ActivityState(received, sent, m_PreviousBytesReceived, m_PreviousBytesSent);
    m_toolkit.SetImage1Picture(n);
    m_nid.hIcon = m_toolkit.ImageList1IconHandle(n);

    m_PreviousBytesReceived = received;
    m_PreviousBytesSent = sent;
    m_nid.szTip = TipText(m_PreviousBytesReceived, m_PreviousBytesSent);
    Notify(shell::kNimModify);
}

void frmInterfaces::Notify(std::uint32_t dwMessage) {
    const auto bytes = m_nid.Encode();
    m_toolkit.Shell_NotifyIconA(dwMessage, bytes.data());
}

void frmInterfaces::Form_MouseMove(int /*Button*/, int /*Shift*/, float X, float /*Y*/) {
    const std::optional<std::int32_t> code =
        TrayEventCode(X, m_toolkit.ScaleMode(), m_toolkit.TwipsPerPixelX());
    if (!code) return;
    switch (*code) {
        case shell::kWmLButtonUp:
        case shell::kWmLButtonDblClk:
            RestoreSequence();
            break;
        case shell::kWmRButtonUp:
            m_toolkit.SetForegroundWindow(m_toolkit.hWnd());
            m_toolkit.PopupMenu();
            break;
        default:
            break;
    }
}

void frmInterfaces::RestoreSequence() {
    m_toolkit.SetWindowState(WindowState::Normal);
    m_toolkit.SetForegroundWindow(m_toolkit.hWnd());
    m_toolkit.Show();
}

void frmInterfaces::Form_Resize() {
    // Without a notification area nothing could bring a hidden window back:
    // it stays minimized, with its taskbar button.
    if (m_toolkit.GetWindowState() == WindowState::Minimized && m_toolkit.HasNotificationArea())
        m_toolkit.Hide();
}

void frmInterfaces::cmdHide_Click() {
    m_toolkit.SetWindowState(WindowState::Minimized);
}

void frmInterfaces::mPopRestore_Click() {
    RestoreSequence();
}

void frmInterfaces::mPopExit_Click() {
    m_toolkit.Unload();
}

void frmInterfaces::cmdExit_Click() {
    m_toolkit.Unload();
}

void frmInterfaces::Form_Unload(int& /*Cancel*/) {
    Notify(shell::kNimDelete);
}

}  // namespace qm
