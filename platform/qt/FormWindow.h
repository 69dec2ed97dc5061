#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

#include "Design.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::qt {

class Artwork;

// Combo1, which also knows whether the user has its list open.
class DropDownList final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    bool PopupOpen() const;
    void showPopup() override;
    void hidePopup() override;

  private:
    bool m_open = false;
};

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

// frmInterfaces as its design lays it out, in pixels of the screen it starts on.
// The controls keep their design names; the toolkit wires them to the handlers.
// scale is 1 where the design fits the screen; below 1 the window is laid out
// with more twips per pixel than the screen has, its fonts and picture made
// smaller by the same share.
class FormWindow : public QWidget {
    Q_OBJECT

  public:
    FormWindow(double twipsPerPixel, double scale, const Artwork& artwork);

    QRect Place(const design::Twips& t) const { return design::ToPixels(t, m_twipsPerPixel); }
    int Pixels(double twips) const { return design::ToPixels(twips, m_twipsPerPixel); }
    double Scale() const { return m_scale; }

    // Picture n of ImageList2 as Image1 shows it.
    QPixmap Image1Picture(const Artwork& artwork, int n) const;

    // A value label keeps its design place and grows to the right when its
    // caption needs more room than the design gives.
    void SetValueCaption(QLabel* label, const QString& caption);

    QPushButton* cmdHide = nullptr;
    QPushButton* cmdExit = nullptr;
    QGroupBox* Frame1 = nullptr;
    DropDownList* Combo1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QTreeWidget* lvInterfaceInfo = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblRecv = nullptr;
    QLabel* lblSent = nullptr;
    QTimer* Timer1 = nullptr;

  signals:
    // The close box was used; the window stays until the toolkit unloads it.
    void closeRequested();
    // The window manager or the user changed the minimized state.
    void minimizedChanged();
    // The user asked for the list's context menu, to open at global.
    void listMenuRequested(QPoint global);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The list's context menu: a right click, the menu key and Shift+F10.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createSelectInterface();
    void createInterfaceInformation();
    void createTrafficSummary(const Artwork& artwork);
    void createButtons();
    void createTimer();
    QGroupBox* createFrame(const QString& title, const design::Twips& place);
    QLabel* createLabel(QWidget* parent, const QString& caption, const design::Twips& place);

    double m_twipsPerPixel;
    double m_scale;
};

// The design's fonts on this desktop: its sans family at 8.25 points, no
// wider than the design's own font.
inline constexpr int kMinimumStretch = 80;
QFont DesignFont(bool bold, double twipsPerPixel, double scale = 1.0);

// A cell whose text does not fit even at the shared narrowest stretch shows it
// whole in the cell's tooltip.
using qm::design::kCellMinimumStretch;
// The room a cell's text has in its column: the width less the view's margins.
int CellTextRoom(const QTreeWidget& tree, int column);
// Sets the text of a cell, narrowed to fit its column as far as allowed.
void SetFittedText(QTreeWidgetItem& item, int column, const QString& text);

}  // namespace qm::qt
