/*
 * Drives the window: it fills the list and the combo box at start-up, refreshes them on each tick
 * or choice, and keeps the tray icon in step. Form_Load must run first, as it makes the helper
 * that every refresh reads through. A refresh goes from RefreshSelected to UpdateInterfaceView,
 * which first brings the combo box in line with the table, then writes the rows that changed, the
 * rates and the totals. m_entries mirrors the combo box entry by entry, and m_PreviousInterface is
 * the record the rows were last written from. Tray events arrive as mouse moves and are decoded in
 * Form_MouseMove.
 */
#include "frmInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "InterfaceRows.h"
#include "TextCodec.h"
#include "Texts.h"

namespace qm {

// Gives a picture number from 1 to 4: 1 when neither total grew, 2 for receiving, 3 for sending, 4
// for both. A total that wrapped to a lower value counts as not grown for that one call.
int ActivityState(std::uint32_t bytesReceived, std::uint32_t bytesSent,
                  std::uint32_t previousReceived, std::uint32_t previousSent) {
    const bool receiving = bytesReceived > previousReceived;
    const bool sending = bytesSent > previousSent;
    return 1 + (receiving ? 1 : 0) + (sending ? 2 : 0);
}

// Recovers the event number carried in a mouse position. In a scale other than pixels, X is taken
// as twips: at 15 twips per pixel, 7710 gives 514.
std::optional<std::int32_t> TrayEventCode(float X, int scaleMode, double twipsPerPixelX) {
    const double v = scaleMode == kScalePixels ? static_cast<double>(X)
                                               : static_cast<double>(X) / twipsPerPixelX;
    if (!std::isfinite(v)) return std::nullopt;
    double r = std::floor(v);
    const double rest = v - r;
    // Rounds to the nearest whole number and halves to the even one: 2.5 gives 2, 3.5 gives 4.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    // The range is checked while the value is still a double, because converting one that doesn't
    // fit has undefined behaviour.
    if (r < std::numeric_limits<std::int32_t>::min() ||
        r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

frmInterfaces::frmInterfaces(IToolkit& toolkit, Seams seams,
                             std::shared_ptr<const IDateTimeText> dateTimeText,
                             WindowOptions options)
    : m_toolkit(toolkit),
      m_seams(std::move(seams)),
      m_dateTimeText(dateTimeText ? std::move(dateTimeText) : MakePlainDateTimeText()),
      m_options(std::move(options)) {
    // From here on the settings pointer is used without a test.
    if (!m_options.settings) m_options.settings = MakeMemorySettings();
}

// Builds the window's contents, then shows the window, then adds the tray icon. The rows have to
// exist before the combo box gets its selection, because that selection already runs a refresh
// that writes into them.
void frmInterfaces::Form_Load() {
    // Keeps Combo1_Click from storing the first selection as if the user had made it.
    m_loading = true;
    const ISettings& settings = *m_options.settings;
    // The option for this run switches the rates on without storing anything.
    m_showRates = settings.Flag(setting::kShowRates).value_or(false) || m_options.ratesThisRun;
    m_ratesInBits = settings.Flag(setting::kRatesInBits).value_or(false);
    m_startOnInterface = settings.Flag(setting::kStartOnInterface).value_or(false);
    m_rememberedInterface = settings.Text(setting::kInterface);

    m_toolkit.AddColumn(u"Parameter", 3000);
    m_toolkit.AddColumn(u"Value", 1600);
    for (const InterfaceRow& row : kInterfaceRows) m_toolkit.AddRow(std::u16string(row.label));
    // Added after the table's rows, which gives the rates the row numbers 22 and 23.
    if (m_showRates) ShowRateRows(true);

    m_ipHelper = std::make_shared<CIpHelper>(m_seams);

    int first = 0;
    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        // Whatever a failed read left is no table: the ticks fill the list.
        if (m_ipHelper->LastReadFailed()) {
            TableRead(false);
        } else {
            for (std::int32_t p = 1; p <= reading->Count(); ++p) {
                const std::u16string& description = reading->InterfaceDescriptionAt(p);
                m_toolkit.ComboAddItem(description);
                // Grows in step with the combo box, so that index i means the same interface in
                // both.
                m_entries.push_back({reading->InterfaceIndexAt(p), description});
            }
            // Lets ListMatches recognise an unchanged list at the first refresh without comparing
            // the entries.
            m_entriesList = reading->List();
        }
        first = StartEntry(*reading);
    }

    if (m_toolkit.ComboListCount() > 0) {
        // Raises Combo1_Click: the first refresh runs here.
        m_toolkit.SetComboListIndex(first);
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
    // The shell reports clicks on the icon with this message, so they come in through
    // Form_MouseMove with the event's number as the position.
    m_nid.uCallbackMessage = shell::kWmMouseMove;
    m_nid.hIcon = m_toolkit.ImageList1IconHandle(4);

    const std::uint32_t received = m_ipHelper->BytesReceived();
    const std::uint32_t sent = m_ipHelper->BytesSent();
    // The NUL that TipText appends ends the tip inside the field, ahead of the filling blanks. Two
    // ten-digit totals make 50 characters, which fit into the 64.
    m_nid.szTip = TipText(received, sent);

    Notify(shell::kNimAdd);
    m_loading = false;
}

// Returns the combo box index to select first. An interface asked for in the options goes before
// the remembered one, and 0 is the answer when neither is given or found.
int frmInterfaces::StartEntry(const CInterfaces& reading) const {
    const std::optional<std::u16string>& asked = m_options.startInterface;
    const std::optional<std::u16string>& wanted =
        asked ? asked : (m_startOnInterface ? m_rememberedInterface : std::nullopt);
    if (!wanted) return 0;
    // By name first; a name no interface has may still be a description.
    for (const bool byName : {true, false}) {
        for (std::int32_t p = 1; p <= reading.Count(); ++p) {
            const std::u16string& text =
                byName ? reading.Item(p)->InterfaceName() : reading.InterfaceDescriptionAt(p);
            // Positions count from 1 and combo box entries from 0.
            if (UpToFirstNul(text) == *wanted) return p - 1;
        }
    }
    // A remembered interface that went is no news; one asked for by name is.
    if (asked && m_options.warn)
        m_options.warn("no interface named '" + ToUtf8(*asked) + "'; showing the first one");
    return 0;
}

void frmInterfaces::Timer1_Timer() {
    RefreshSelected();
}

void frmInterfaces::Combo1_Click() {
    // Runs first so that m_PreviousInterface can already be the chosen interface when its name is
    // stored.
    RefreshSelected();
    // The user's own choice; start-up's first selection is no choice.
    if (m_startOnInterface && !m_loading) RememberShownInterface();
}

void frmInterfaces::RememberShownInterface() {
    // Only the record of the entry chosen: a refresh that the table stopped
    // still shows the one before.
    const int selected = m_toolkit.ComboListIndex();
    // The record's index must equal the chosen entry's index. After a refresh that returned early
    // they differ, and storing would save the interface chosen before.
    if (!m_PreviousInterface || selected < 0 ||
        static_cast<std::size_t>(selected) >= m_entries.size() ||
        m_entries[static_cast<std::size_t>(selected)].index !=
            m_PreviousInterface->InterfaceIndex())
        return;
    const std::u16string name(UpToFirstNul(m_PreviousInterface->InterfaceName()));
    // Choosing the same interface again writes nothing to the settings.
    if (m_rememberedInterface == name) return;
    m_rememberedInterface = name;
    m_options.settings->SetText(setting::kInterface, name);
}

void frmInterfaces::lvInterfaceInfo_ContextMenu() {
    // The answer is the position in this list, so the cases below must keep its order; any other
    // number changes nothing.
    const int chosen = m_toolkit.ListMenu({
        {std::u16string(kMenuShowRates), m_showRates},
        {std::u16string(kMenuRatesInBits), m_ratesInBits},
        {std::u16string(kMenuStartOnInterface), m_startOnInterface},
    });
    ISettings& settings = *m_options.settings;
    switch (chosen) {
        case 0:
            ShowRateRows(!m_showRates);
            settings.SetFlag(setting::kShowRates, m_showRates);
            break;
        case 1:
            m_ratesInBits = !m_ratesInBits;
            settings.SetFlag(setting::kRatesInBits, m_ratesInBits);
            // Rewrites the rates from the samples already taken, so the new unit shows at once
            // instead of at the next refresh.
            if (m_showRates && m_PreviousInterface)
                WriteRates(m_PreviousInterface->InterfaceIndex());
            break;
        case 2:
            m_startOnInterface = !m_startOnInterface;
            settings.SetFlag(setting::kStartOnInterface, m_startOnInterface);
            // Stores the interface on show right away, as the user may not choose another before
            // closing.
            if (m_startOnInterface) RememberShownInterface();
            break;
        default:
            break;
    }
}

// Adds or removes the two rate rows. m_showRates is what is wanted and m_rateRows what the list
// has; start-up sets the first before calling, so only the second can tell whether there is work
// to do.
void frmInterfaces::ShowRateRows(bool show) {
    m_showRates = show;
    if (show == m_rateRows) return;
    m_rateRows = show;
    // Old samples must go: a meter keeps at least two, so the first rate after showing the rows
    // again would be an average over the whole time they were hidden.
    m_meters.Clear();
    m_rateLines.clear();
    m_rateLinesChanged = true;
    if (show) {
        for (std::u16string_view label : kRateRowLabels) m_toolkit.AddRow(std::u16string(label));
        return;
    }
    // The lower row goes first, because removing the receive row would move the send row up to its
    // number.
    m_toolkit.RemoveRow(kSendRateRow);
    m_toolkit.RemoveRow(kReceiveRateRow);
    // These copies stand for what the cells contain, and rows added later start out empty.
    for (std::u16string& cell : m_rateCells) cell.clear();
    for (int i = 0; i < 2; ++i) {
        if (m_rateTips[i].empty()) continue;
        m_rateTips[i].clear();
        m_toolkit.SetToolTip(i == 0 ? Label::lblRecv : Label::lblSent, u"");
    }
}

// Samples every interface of the reading and brings the lines of the tips in step with it before
// anything is written. shown is the index of the interface whose rates go into the two rows.
void frmInterfaces::UpdateRates(const CInterfaces& reading, std::uint32_t shown) {
    m_meters.Add(m_toolkit.Milliseconds(), reading);
    // Descriptions are copied only where they changed: most never do.
    const auto count = static_cast<std::size_t>(reading.Count());
    // A line that fell away at the end leaves no differing description behind, so the count has to
    // report it.
    if (m_rateLines.size() != count) m_rateLinesChanged = true;
    m_rateLines.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto position = static_cast<std::int32_t>(i + 1);
        RateLine& line = m_rateLines[i];
        // Set even when the description is unchanged, since another interface may have taken this
        // position under the same description.
        line.index = reading.InterfaceIndexAt(position);
        const std::u16string& description = reading.InterfaceDescriptionAt(position);
        if (line.description == description) continue;
        line.description = description;
        m_rateLinesChanged = true;
    }
    WriteRates(shown);
}

// Writes the rates from the meters as they stand, without sampling, which is why the menu can call
// it between refreshes.
void frmInterfaces::WriteRates(std::uint32_t shown) {
    const char16_t separator = m_toolkit.DecimalSeparator();
    auto text = [&](const std::optional<Rate>& rate, bool received) {
        // An interface without two samples some time apart gets an empty cell rather than a rate
        // of 0.
        if (!rate) return std::u16string();
        return RateText(received ? rate->received : rate->sent, m_ratesInBits, separator);
    };

    const std::optional<Rate> rate = m_meters.Of(shown);
    ListRows* rows = nullptr;
    for (int i = 0; i < 2; ++i) {
        const std::u16string cell = text(rate, i == 0);
        if (cell == m_rateCells[i]) continue;
        // The list is fetched only once a cell has really changed.
        if (!rows) rows = &m_toolkit.ListItems();
        rows->SetSubItem(i == 0 ? kReceiveRateRow : kSendRateRow, cell);
        m_rateCells[i] = cell;
    }

    // The totals' tips: every interface's rate, one a line, in table order.
    // A line's texts are made again only when its rate or their unit changed,
    // and the tips only when a line did: most interfaces keep their rate.
    const bool unitChanged = m_linesInBits != m_ratesInBits || m_linesSeparator != separator;
    // Stored before the lines are gone through; unitChanged holds the result of the comparison.
    m_linesInBits = m_ratesInBits;
    m_linesSeparator = separator;
    bool changed = m_rateLinesChanged || unitChanged;
    m_rateLinesChanged = false;
    for (RateLine& line : m_rateLines) {
        const std::optional<Rate> of = m_meters.Of(line.index);
        const bool same =
            of.has_value() == line.rate.has_value() &&
            (!of || (of->received == line.rate->received && of->sent == line.rate->sent));
        if (same && !unitChanged) continue;
        if (of.has_value() != line.rate.has_value()) changed = true;
        line.rate = of;
        for (int i = 0; i < 2; ++i) {
            std::u16string made = text(of, i == 0);
            if (made == line.text[i]) continue;
            line.text[i] = std::move(made);
            changed = true;
        }
    }
    if (!changed) return;
    for (int i = 0; i < 2; ++i) {
        std::u16string& tip = m_tipScratch;
        tip.clear();
        for (const RateLine& line : m_rateLines) {
            // An interface without a rate yet has no line in the tip.
            if (!line.rate) continue;
            if (!tip.empty()) tip += u'\n';
            tip += UpToFirstNul(line.description);
            tip += u": ";
            tip += line.text[i];
        }
        if (tip == m_rateTips[i]) continue;
        m_toolkit.SetToolTip(i == 0 ? Label::lblRecv : Label::lblSent, tip);
        // The tip now shown is kept for the next comparison, and the old string becomes the
        // scratch buffer with its memory.
        std::swap(m_rateTips[i], tip);
    }
}

void frmInterfaces::RefreshSelected() {
    // With no selection, index -1 gives position 0, which UpdateInterfaceView treats as nothing to
    // show.
    const int position = m_toolkit.ComboListIndex() + 1;
    // Position 32768 would not survive the cast to 16 bits below, so it throws instead.
    if (position > std::numeric_limits<std::int16_t>::max()) throw std::overflow_error("overflow");
    UpdateInterfaceView(static_cast<std::int16_t>(position));
}

bool frmInterfaces::ListMatches(const CInterfaces& reading) const {
    // The same list as a reading the entries matched: nothing to compare.
    if (reading.List() != 0 && reading.List() == m_entriesList) return true;
    if (static_cast<std::size_t>(reading.Count()) != m_entries.size()) return false;
    for (std::int32_t p = 1; p <= reading.Count(); ++p) {
        const Entry& e = m_entries[static_cast<std::size_t>(p - 1)];
        if (reading.InterfaceIndexAt(p) != e.index ||
            reading.InterfaceDescriptionAt(p) != e.description)
            return false;
    }
    return true;
}

// Edits the combo box and m_entries into the table's order with as few changes as it can, instead
// of filling them anew. Each change is made to both at the same place. With entries 1, 2, 3 and a
// table of 1, 3, 4, entry 2 is removed, 1 and 3 stay, and 4 is inserted at the end.
void frmInterfaces::FollowTable(const CInterfaces& reading) {
    const int selected = m_toolkit.ComboListIndex();
    // Noted as an interface index before any change, because positions shift below.
    std::optional<std::uint32_t> chosen;
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_entries.size())
        chosen = m_entries[static_cast<std::size_t>(selected)].index;

    // Entries whose interface went, from the back so the places ahead hold.
    std::unordered_map<std::uint32_t, int> wanted;
    for (std::int32_t p = 1; p <= reading.Count(); ++p) ++wanted[reading.InterfaceIndexAt(p)];
    std::unordered_map<std::uint32_t, int> kept;
    std::vector<bool> keep(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::uint32_t index = m_entries[i].index;
        // Counted rather than looked up, so that repeated indexes work: of two entries with index
        // 5, a table with one 5 keeps the first.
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
    for (std::int32_t p = 1; p <= reading.Count(); ++p) {
        const auto place = static_cast<std::size_t>(p - 1);
        const std::uint32_t index = reading.InterfaceIndexAt(p);
        const std::u16string& description = reading.InterfaceDescriptionAt(p);
        const int at = static_cast<int>(place);
        // From here on, kept[index] is the number of entries with that index not yet matched to a
        // table position. They all lie at this place or behind it.
        if (place < m_entries.size() && m_entries[place].index == index) {
            --kept[index];
        } else if (kept[index] == 0) {
            m_toolkit.ComboInsertItem(at, description);
            m_entries.insert(m_entries.begin() + at, Entry{index, description});
        } else {
            // The count says that one such entry is left, and it isn't at this place, so the
            // search behind it ends before the end of the list.
            std::size_t from = place + 1;
            while (m_entries[from].index != index) ++from;
            m_toolkit.ComboRemoveItem(static_cast<int>(from));
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(from));
            m_toolkit.ComboInsertItem(at, description);
            m_entries.insert(m_entries.begin() + at, Entry{index, description});
            --kept[index];
        }
        Entry& entry = m_entries[place];
        // Only an entry that was already in place can differ here; inserted ones carry the new
        // description.
        if (entry.description != description) {
            m_toolkit.ComboSetItemText(at, description);
            entry.description = description;
        }
    }

    // The choice stays on its interface; when that went, on the first entry.
    // Insertions and moves of others kept the selection on it already.
    int choice = m_entries.empty() ? -1 : 0;
    // Read again after the edits, since the toolkit may have moved or dropped the selection with
    // them.
    const int now = m_toolkit.ComboListIndex();
    if (chosen && now >= 0 && m_entries[static_cast<std::size_t>(now)].index == *chosen) {
        choice = now;
    } else if (chosen) {
        // The selection was lost, for instance when its entry was taken out and put back. If the
        // interface itself is gone, the loop finds nothing and the first entry stays the choice.
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].index != *chosen) continue;
            choice = static_cast<int>(i);
            break;
        }
    }
    // Quietly: this refresh goes on with the new position itself.
    if (now != choice) m_toolkit.SetComboListIndexQuietly(choice);
}

// Finds the 1-based position of an entry's interface in the reading, or 0 when it is gone. Needed
// while the open combo box still shows an older list.
int frmInterfaces::PlaceIn(const CInterfaces& reading, std::size_t entry) const {
    for (std::int32_t p = 1; p <= reading.Count(); ++p)
        if (reading.InterfaceIndexAt(p) == m_entries[entry].index) return p;
    return 0;
}

// Does one refresh in two steps: the first reading settles the list and the position, the second
// supplies the values. Nothing is written to the rows until the record has proved to be that of
// the selected entry.
void frmInterfaces::UpdateInterfaceView(std::int16_t vntPosition) {
    // selected counts entries from 0 and position counts the table from 1. They part while the box
    // is open: with entries 1, 2, 3 and interface 1 gone, selecting the third gives selected 2 but
    // position 2.
    int selected = vntPosition - 1;
    std::int32_t position = vntPosition;
    std::int32_t count = 0;
    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        // A failed read says nothing of the table: the list, the choice, the
        // rows, the totals and the pictures stay; the title tells once reads
        // keep failing.
        if (m_ipHelper->LastReadFailed()) return TableRead(false);
        count = reading->Count();
        // An interface came or went: the list follows the table, except while
        // the user has it open and is choosing from what it shows.
        if (ListMatches(*reading)) {
            // The contents match under a new list number; noting it makes the next comparison
            // short.
            m_entriesList = reading->List();
        } else {
            if (!m_toolkit.ComboDroppedDown()) {
                FollowTable(*reading);
                m_entriesList = reading->List();
                // FollowTable may have moved the selection, so both numbers are taken anew.
                selected = m_toolkit.ComboListIndex();
                position = selected + 1;
            } else if (selected >= 0 && static_cast<std::size_t>(selected) < m_entries.size()) {
                position = PlaceIn(*reading, static_cast<std::size_t>(selected));
            } else {
                position = 0;
            }
        }
    }
    // The chosen interface is gone or nothing is selected. The read itself worked, so it still
    // ends a run of failures.
    if (position < 1 || position > count) return TableRead(true);
    if (selected < 0 || static_cast<std::size_t>(selected) >= m_entries.size())
        return TableRead(true);

    std::shared_ptr<CInterface> current;
    // Kept only for the rates, which sample every interface of it.
    std::shared_ptr<CInterfaces> ratesReading;
    {
        const std::shared_ptr<CInterfaces> reading = m_ipHelper->Interfaces();
        // A refresh returns at its first failed read, so it adds at most one to the count of
        // failures.
        if (m_ipHelper->LastReadFailed()) return TableRead(false);
        TableRead(true);
        // The table changed between the two reads; the next refresh follows it.
        if (position > reading->Count()) return;
        current = reading->Item(position);
        if (m_showRates) ratesReading = reading;
    }
    // Renamed or replaced between the two reads: showing it now would put its
    // values under the entry's old name. The next refresh renews the entry.
    const Entry& entry = m_entries[static_cast<std::size_t>(selected)];
    if (current->InterfaceIndex() != entry.index ||
        current->InterfaceDescription() != entry.description)
        return;

    // A blank record gives RowDiffers something to compare with before the first refresh has
    // completed.
    if (!m_PreviousInterface) m_PreviousInterface = std::make_shared<CInterface>();

    // Taken before the flag is cleared in the next step; it is true after a refresh that didn't
    // finish.
    const bool writeAll = !m_allRowsWritten;
    // A refresh that fails part way leaves cells the comparison cannot vouch for.
    m_allRowsWritten = false;
    ListRows& rows = m_toolkit.ListItems();
    for (int row = 1; row <= kRowCount; ++row) {
        if (writeAll || RowDiffers(row, *current, *m_PreviousInterface))
            rows.SetSubItem(row, RowText(row, *current, *m_dateTimeText));
    }
    if (ratesReading) UpdateRates(*ratesReading, current->InterfaceIndex());

    TrafficSummary();

    // Replaced only after all rows are written. If something above throws, the old record stays
    // and the cleared flag makes the next refresh write every row.
    m_PreviousInterface = current;
    m_allRowsWritten = true;
}

// Shows the totals in the window and on the tray icon, with the picture that tells which of them
// grew since the last call.
void frmInterfaces::TrafficSummary() {
    const std::uint32_t received = m_ipHelper->BytesReceived();
    const std::uint32_t sent = m_ipHelper->BytesSent();
    m_toolkit.SetCaption(Label::lblRecv, GroupedNumberText(received, kTwelvePlaces));
    m_toolkit.SetCaption(Label::lblSent, GroupedNumberText(sent, kTwelvePlaces));

    // Compared before the previous totals are overwritten below. From 5000 to 5200 received with
    // the sent total unchanged gives picture 2.
    const int n = ActivityState(received, sent, m_PreviousBytesReceived, m_PreviousBytesSent);
    m_toolkit.SetImage1Picture(n);
    m_nid.hIcon = m_toolkit.ImageList1IconHandle(n);

    m_PreviousBytesReceived = received;
    m_PreviousBytesSent = sent;
    m_nid.szTip = TipText(m_PreviousBytesReceived, m_PreviousBytesSent);
    Notify(shell::kNimModify);
}

// Counts failed reads in a row and changes the title when the limit is reached; a single good read
// sets the count back.
void frmInterfaces::TableRead(bool good) {
    // The count stops at the limit, so the test for equality below stays true however long the
    // failures last.
    m_failedReads = good ? 0 : std::min(m_failedReads + 1, kFailedReadsBeforeNote);
    const bool failing = m_failedReads == kFailedReadsBeforeNote;
    // The title is set only when the state changes, not at every tick.
    if (failing == m_readsFailing) return;
    m_readsFailing = failing;
    m_toolkit.SetFormCaption(std::u16string(failing ? kReadsFailingCaption : kFormCaption));
}

void frmInterfaces::Notify(std::uint32_t dwMessage) {
    const auto bytes = m_nid.Encode();
    m_toolkit.Shell_NotifyIconA(dwMessage, bytes.data());
}

void frmInterfaces::Form_MouseMove(int /*Button*/, int /*Shift*/, float X, float /*Y*/) {
    // Undoes the scaling of X to get back the event number the shell sent.
    const std::optional<std::int32_t> code =
        TrayEventCode(X, m_toolkit.ScaleMode(), m_toolkit.TwipsPerPixelX());
    if (!code) return;
    switch (*code) {
        case shell::kWmLButtonUp:
        case shell::kWmLButtonDblClk:
            RestoreSequence();
            break;
        case shell::kWmRButtonUp:
            // Windows closes a tray icon's menu on a click elsewhere only if its owner is the
            // foreground window, so this comes before the menu.
            m_toolkit.SetForegroundWindow(m_toolkit.hWnd());
            m_toolkit.PopupMenu();
            break;
        default:
            break;
    }
}

void frmInterfaces::RestoreSequence() {
    // Comes first, because a resize while the state is still Minimized would make Form_Resize hide
    // the window again.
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
    // Only minimizes; the hiding is left to Form_Resize, which first checks that there is a
    // notification area.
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

// Takes the icon out of the notification area, where it could otherwise linger after the window is
// gone. Cancel is left as it came, so nothing here stops the closing.
void frmInterfaces::Form_Unload(int& /*Cancel*/) {
    Notify(shell::kNimDelete);
}

}  // namespace qm
