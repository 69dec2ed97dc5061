#pragma once

#include <QGroupBox>

namespace qm::qt {

// A frame of the window: a 1-pixel line through the middle of its title,
// which sits titleLeft pixels in with titlePadding pixels clear either side.
// Drawn here rather than by a style sheet, which would make every control
// inside paint through the much slower style-sheet style.
class DesignFrame final : public QGroupBox {
  public:
    DesignFrame(const QString& title, int titleLeft, int titlePadding, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_titleLeft;
    int m_titlePadding;
};

}  // namespace qm::qt
