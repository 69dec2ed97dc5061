#pragma once

#include <QGroupBox>
#include <QWidget>

#include "CellFit.h"
#include "Design.h"
#include "DropDownList.h"
#include "InterfaceList.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::qt {

class Artwork;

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
    InterfaceList* lvInterfaceInfo = nullptr;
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
    void CreateSelectInterface();
    void CreateInterfaceInformation();
    void CreateTrafficSummary(const Artwork& artwork);
    void CreateButtons();
    void CreateTimer();
    QGroupBox* CreateFrame(const QString& title, const design::Twips& place);
    QLabel* CreateLabel(QWidget* parent, const QString& caption, const design::Twips& place,
                        bool totals = false);

    double m_twipsPerPixel;
    double m_scale;
    // The totals' width classes: a caption of the same class needs no new width.
    CellWidths m_captionWidths;
    QString m_recvClass;
    QString m_sentClass;
};

}  // namespace qm::qt
