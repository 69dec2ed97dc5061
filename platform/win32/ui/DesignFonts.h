#pragma once

#include <windows.h>

#include <vector>

// The design's fonts at one screen's resolution: Tahoma for the controls, bold
// MS Sans Serif in the Cyrillic set for the frames, the system's message font
// for the controls that have none of their own, and Tahoma's narrower faces
// for the list's cells that need them.
namespace qm::win {

class DesignFonts {
  public:
    DesignFonts() = default;
    ~DesignFonts();
    DesignFonts(const DesignFonts&) = delete;
    DesignFonts& operator=(const DesignFonts&) = delete;

    // Makes them anew for a screen of dpi; throws when a font cannot be made.
    void Make(UINT dpi, double twipsPerPixel);

    HFONT Tahoma() const { return m_tahoma; }
    HFONT Frame() const { return m_frame; }
    HFONT Default() const { return m_default; }
    // Narrower faces of Tahoma, widest first.
    const std::vector<HFONT>& Narrow() const { return m_narrow; }

  private:
    void Free();
    void MakeNarrow();

    HFONT m_tahoma = nullptr;
    HFONT m_frame = nullptr;
    HFONT m_default = nullptr;
    std::vector<HFONT> m_narrow;
};

}  // namespace qm::win
