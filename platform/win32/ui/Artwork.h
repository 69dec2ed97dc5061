#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <vector>

// The pictures linked in as resources: ImageList2 (the 32 x 32 activity
// pictures for Image1), ImageList1 (the tray icons) and the window icon.
// Light grey is the mask colour and comes out transparent.
namespace qm::win {

class Artwork {
  public:
    static constexpr int kCount = 4;
    static constexpr int kPictureSize = 32;

    // Icons at the sizes of a screen of dpi dots per inch.
    Artwork(HINSTANCE instance, UINT dpi);
    // The icons at the sizes of another screen's resolution. Those of the
    // screens before stay valid: the window's record may still name one.
    void SetDpi(UINT dpi);
    UINT Dpi() const { return m_sets[m_current].dpi; }
    ~Artwork();
    Artwork(const Artwork&) = delete;
    Artwork& operator=(const Artwork&) = delete;

    // n is 1-based; outside 1..4 throws std::out_of_range("invalid index").
    HICON TrayIcon(int n) const;
    HICON WindowIcon(bool small) const {
        return small ? m_sets[m_current].windowSmall : m_sets[m_current].windowLarge;
    }
    // Draws picture n into box, scaled to it, the mask colour showing background.
    void DrawPicture(HDC dc, const RECT& box, int n, COLORREF background) const;

    // A tray icon's handle as the 32-bit record carries it. Window-manager
    // handles keep their value in 32 bits, so this is the HICON itself.
    std::uint32_t IconHandle(int n) const;
    // Which tray icon a handle stands for, at any resolution loaded so far,
    // or 0 when it is none of ours.
    int IconOfHandle(std::uint32_t handle) const;

  private:
    struct Icons {
        UINT dpi = 96;
        std::array<HICON, kCount> tray{};
        HICON windowLarge = nullptr;
        HICON windowSmall = nullptr;
    };
    void Free(Icons& icons);

    HINSTANCE m_instance = nullptr;
    HIMAGELIST m_pictures = nullptr;
    // One set per resolution met, a handful at most.
    std::vector<Icons> m_sets;
    std::size_t m_current = 0;
};

// A 32-bit window-manager handle back to its 64-bit form (sign-extended, as
// Windows does between 32- and 64-bit processes).
template <typename Handle>
Handle FromHandle32(std::uint32_t value) {
    return reinterpret_cast<Handle>(static_cast<INT_PTR>(static_cast<std::int32_t>(value)));
}

template <typename Handle>
std::uint32_t ToHandle32(Handle handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(handle));
}

}  // namespace qm::win
