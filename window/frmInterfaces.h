#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CInterface.h"
#include "CIpHelper.h"
#include "DateTimeText.h"
#include "NotifyIconData.h"
#include "Rates.h"
#include "Seams.h"
#include "Settings.h"
#include "Toolkit.h"

namespace qm {

// The list menu's items, in their order.
inline constexpr std::u16string_view kMenuShowRates = u"Show &rates";
inline constexpr std::u16string_view kMenuRatesInBits = u"Rates in &bits";
inline constexpr std::u16string_view kMenuStartOnInterface = u"&Start on this interface";

// 1 idle, 2 receiving only, 3 sending only, 4 both; grown means strictly greater.
int ActivityState(std::uint32_t bytesReceived, std::uint32_t bytesSent,
                  std::uint32_t previousReceived, std::uint32_t previousSent);

// The mouse message of a tray callback, from the mouse-move X: X itself in
// pixels, else X over the twips per pixel, to the nearest integer, half to even.
// Nothing when that is no 32-bit integer.
std::optional<std::int32_t> TrayEventCode(float X, int scaleMode, double twipsPerPixelX);

// What the user may ask for beyond the design; with none of it the window is
// the design's.
struct WindowOptions {
    // Where the list menu's choices are remembered; without one, for this run only.
    std::shared_ptr<ISettings> settings;
    // The interface to start on, by name (or description), this run only.
    std::optional<std::u16string> startInterface;
    // The rate rows for this run, whatever the setting says.
    bool ratesThisRun = false;
    // One line for the user (an unknown interface name); dropped when empty.
    std::function<void(const std::string&)> warn;
};

// Reads in a row that failed before the title says so: one failed read, as
// when an interface appears during a fill, passes unnoticed.
inline constexpr int kFailedReadsBeforeNote = 3;

// The system's one window: its handlers, the refresh, the tray icon.
class frmInterfaces final : public FormHandlers {
  public:
    // The reader that Form_Load creates reads through seams; without a date-time
    // text of the platform, dates are written as the C locale does.
    frmInterfaces(IToolkit& toolkit, Seams seams,
                  std::shared_ptr<const IDateTimeText> dateTimeText = nullptr,
                  WindowOptions options = {});

    void Form_Load() override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;
    void Timer1_Timer() override;
    void Combo1_Click() override;
    void cmdExit_Click() override;
    void cmdHide_Click() override;
    void mPopRestore_Click() override;
    void mPopExit_Click() override;
    void lvInterfaceInfo_ContextMenu() override;

    const IDateTimeText& DateTimeText() const { return *m_dateTimeText; }
    const std::shared_ptr<CInterface>& PreviousInterface() const { return m_PreviousInterface; }
    bool RatesShown() const { return m_showRates; }
    bool RatesInBits() const { return m_ratesInBits; }
    bool StartsOnInterface() const { return m_startOnInterface; }

  private:
    // One list entry: the interface it stands for, and its text.
    struct Entry {
        std::uint32_t index;
        std::u16string description;
    };

    void UpdateInterfaceView(std::int16_t vntPosition);
    void RefreshSelected();
    void TrafficSummary();
    void RestoreSequence();
    bool ListMatches(const CInterfaces& reading) const;
    // Changes only the entries that differ from the reading.
    void FollowTable(const CInterfaces& reading);
    // 1-based place of entry's interface in the reading; 0 when it is gone.
    int PlaceIn(const CInterfaces& reading, std::size_t entry) const;
    void Notify(std::uint32_t dwMessage);
    // The entry start-up selects: the one asked for, the remembered one, or 0.
    int StartEntry(const CInterfaces& reading) const;
    void ShowRateRows(bool show);
    // Samples every interface of the reading, then writes the rates of shown.
    void UpdateRates(const CInterfaces& reading, std::uint32_t shown);
    // Writes the rate cells and the totals' tips that differ from what they show.
    void WriteRates(std::uint32_t shown);
    void RememberShownInterface();
    // Counts a read of the table, good or failed; the title says when reads
    // keep failing, and is set only when that changes.
    void TableRead(bool good);

    IToolkit& m_toolkit;
    Seams m_seams;
    std::shared_ptr<const IDateTimeText> m_dateTimeText;
    std::shared_ptr<CIpHelper> m_ipHelper;
    NotifyIconData m_nid;
    std::shared_ptr<CInterface> m_PreviousInterface;
    std::uint32_t m_PreviousBytesReceived = 0;
    std::uint32_t m_PreviousBytesSent = 0;
    std::vector<Entry> m_entries;
    // The list number of the last reading the entries were found to match.
    std::uint64_t m_entriesList = 0;
    // Until one refresh has written all 21 cells, each refresh writes every one.
    bool m_allRowsWritten = false;

    WindowOptions m_options;
    bool m_showRates = false;
    bool m_ratesInBits = false;
    bool m_startOnInterface = false;
    bool m_rateRows = false;  // rows 22 and 23 are in the list
    bool m_loading = false;
    std::optional<std::u16string> m_rememberedInterface;
    RateMeters m_meters;
    std::u16string m_rateCells[2];
    std::u16string m_rateTips[2];
    // One line of the totals' tips: an interface of the last reading the rates
    // were taken from, with the rate its texts were made of.
    struct RateLine {
        std::uint32_t index = 0;
        std::u16string description;
        std::optional<Rate> rate;
        std::u16string text[2];
    };
    std::vector<RateLine> m_rateLines;
    // The tips' lines came, went or were renamed since the tips were written.
    bool m_rateLinesChanged = false;
    // The unit and separator the lines' texts were made in.
    bool m_linesInBits = false;
    char16_t m_linesSeparator = 0;
    std::u16string m_tipScratch;
    int m_failedReads = 0;
    bool m_readsFailing = false;
};

}  // namespace qm
