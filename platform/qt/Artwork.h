#pragma once

#include <cstdint>

#include <QIcon>
#include <QPixmap>

// The pictures compiled in from resources/: ImageList2 (32 x 32 pictures for
// Image1), ImageList1 (the tray icons, 16 x 16 plus larger tray sizes) and the
// window icon. Light grey is the mask colour and comes out transparent.
namespace qm::qt {

class Artwork {
  public:
    static constexpr int kCount = 4;

    Artwork();

    // n is 1-based; outside 1..4 throws std::out_of_range("invalid index").
    const QPixmap& Picture(int n) const;
    // The picture for a screen of that device scale: each art pixel becomes a
    // block of device pixels, never a blend of neighbours.
    QPixmap Picture(int n, double deviceScale) const;
    // The same drawn at a share of its size (a window made smaller to fit its
    // screen): the nearest art pixel for each device pixel.
    QPixmap Picture(int n, double deviceScale, double share) const;
    const QIcon& Icon(int n) const;
    const QIcon& WindowIcon() const { return m_window; }

    // Icon handles of ImageList1 as the notification area receives them.
    static std::uint32_t IconHandle(int n);
    // The icon that a handle stands for, or 0 when it is none of ours.
    static int IconOfHandle(std::uint32_t handle);

  private:
    QPixmap m_pictures[kCount];
    QIcon m_icons[kCount];
    QIcon m_window;
};

}  // namespace qm::qt
