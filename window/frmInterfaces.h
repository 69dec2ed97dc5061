#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CInterface.h"
#include "CIpHelper.h"
#include "DateTimeText.h"
#include "NotifyIconData.h"
#include "Seams.h"
#include "Toolkit.h"

namespace qm {

// 1 idle, 2 receiving only, 3 sending only, 4 both; grown means strictly greater.
int ActivityState(std::uint32_t bytesReceived, std::uint32_t bytesSent,
                  std::uint32_t previousReceived, std::uint32_t previousSent);

// The mouse message of a tray callback, from the mouse-move X: X itself in
// pixels, else X over the twips per pixel, to the nearest integer, half to even.
// Nothing when that is no 32-bit integer.
std::optional<std::int32_t> TrayEventCode(float X, int scaleMode, double twipsPerPixelX);

// The system's one window: its handlers, the refresh, the tray icon.
class frmInterfaces final : public FormHandlers {
  public:
    // The reader that Form_Load creates reads through seams; without a date-time
    // text of the platform, dates are written as the C locale does.
    frmInterfaces(IToolkit& toolkit, Seams seams,
                  std::shared_ptr<const IDateTimeText> dateTimeText = nullptr);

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

    const NotifyIconData& NotifyRecord() const { return m_nid; }
    const IDateTimeText& DateTimeText() const { return *m_dateTimeText; }
    const std::shared_ptr<CInterface>& PreviousInterface() const { return m_PreviousInterface; }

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

    IToolkit& m_toolkit;
    Seams m_seams;
    std::shared_ptr<const IDateTimeText> m_dateTimeText;
    std::shared_ptr<CIpHelper> m_ipHelper;
    NotifyIconData m_nid;
    std::shared_ptr<CInterface> m_PreviousInterface;
    std::uint32_t m_PreviousBytesReceived = 0;
    std::uint32_t m_PreviousBytesSent = 0;
    std::vector<Entry> m_entries;
    // Until one refresh has written all 21 cells, each refresh writes every one.
    bool m_allRowsWritten = false;
};

}  // namespace qm
