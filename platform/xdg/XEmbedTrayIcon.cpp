#include "XEmbedTrayIcon.h"

#include <functional>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QWidget>

#include "X11Hints.h"
#include "XEmbedDock.h"

namespace qm::qt {

// The icon's window: paints the picture over the tray's background and
// reports clicks as the activations Qt's own tray icon would.
class XEmbedIconWindow final : public QWidget {
  public:
    using Clicked = std::function<void(QSystemTrayIcon::ActivationReason)>;

    XEmbedIconWindow(bool argb, Clicked clicked)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
          m_clicked(std::move(clicked)) {
        setObjectName(QStringLiteral("XEmbedTrayIcon"));
        // Not the active window, yet its tooltip shows.
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAttribute(Qt::WA_QuitOnClose, false);
        // Decided before the window exists: it picks the window's visual.
        setAttribute(Qt::WA_TranslucentBackground, argb);
        // The usual size, also as the least (WM_NORMAL_HINTS): trays built on
        // GTK's socket (trayer) size an icon by its hints.
        resize(kStartSize, kStartSize);
        setMinimumSize(kStartSize, kStartSize);
        winId();
        PrepareForDock(*this, argb);
    }

    void SetIcon(const QIcon& icon) {
        m_icon = icon;
        update();
    }
    // Clicks that still reach a window on its way out go nowhere.
    void Orphan() { m_clicked = nullptr; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (testAttribute(Qt::WA_TranslucentBackground)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            // Qt's backing store covers the window whole: the tray's background,
            // drawn once by the server, is kept and painted under the picture.
            if (m_background.isNull() && screen()) {
                ShowParentBackground(*this);
                m_background = screen()->grabWindow(winId(), 0, 0, width(), height());
            }
            painter.drawPixmap(0, 0, m_background);
        }
        m_icon.paint(&painter, rect());
    }
    void resizeEvent(QResizeEvent* event) override {
        m_background = QPixmap();
        QWidget::resizeEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        switch (event->button()) {
            case Qt::LeftButton:
                return Click(QSystemTrayIcon::Trigger);
            case Qt::RightButton:
                return Click(QSystemTrayIcon::Context);
            case Qt::MiddleButton:
                return Click(QSystemTrayIcon::MiddleClick);
            default:
                return;
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) Click(QSystemTrayIcon::DoubleClick);
    }

  private:
    static constexpr int kStartSize = 22;

    void Click(QSystemTrayIcon::ActivationReason reason) {
        if (m_clicked) m_clicked(reason);
    }

    Clicked m_clicked;
    QIcon m_icon;
    QPixmap m_background;
};

// Writes the X requests of a change once the repaints of the same pass went
// out: a new name five times a second then rides on the window's repaint
// instead of a write of its own, and still goes out when nothing repaints.
class FlushAfterRepaint final : public QObject {
  public:
    void Request() {
        if (m_requested) return;
        m_requested = true;
        // Repaints are posted at this priority; among equals the first goes first.
        QCoreApplication::postEvent(this, new QEvent(FlushEvent()), Qt::LowEventPriority);
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != FlushEvent()) return QObject::event(event);
        m_requested = false;
        FlushRequests();
        return true;
    }

  private:
    static QEvent::Type FlushEvent() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    bool m_requested = false;
};

XEmbedTrayIcon::XEmbedTrayIcon() : m_flush(std::make_unique<FlushAfterRepaint>()) {
    WatchTrayManagers();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XEmbedTrayIcon::~XEmbedTrayIcon() = default;

void XEmbedTrayIcon::setIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_window) m_window->SetIcon(m_icon);
}

void XEmbedTrayIcon::setToolTip(const QString& tip) {
    const QString before = m_tip;
    m_tip = tip;
    if (m_window) m_window->setToolTip(m_tip);
    if (m_window && before != m_tip) {
        qm::qt::NameWindow(*m_window, m_tip, false);
        m_flush->Request();
    }
    FollowOpenTip(before);
}

void XEmbedTrayIcon::FollowOpenTip(const QString& before) {
    // The tooltip is Qt's own, opened over the docked window; Qt leaves an
    // open one with the text it had when it opened.
    QWidget* docked = Docked();
    if (!docked || before == m_tip || !QToolTip::isVisible() || QToolTip::text() != before) return;
    const QPoint pointer = QCursor::pos();
    if (!ScreenRect(*docked).contains(pointer)) return;
    QToolTip::showText(pointer, m_tip, docked);
}

void XEmbedTrayIcon::show() {
    m_shown = true;
    const TrayManager tray = FindTrayManager();
    Dock(tray.window, tray.argb);
}

QWidget* XEmbedTrayIcon::Docked() const {
    return m_docked ? m_window.get() : nullptr;
}

void XEmbedTrayIcon::Drop() {
    m_docked = false;
    if (!m_window) return;
    // Off the screen at once; deleted later, as Qt may be delivering this
    // window's event right now.
    Withdraw(*m_window);
    m_window->Orphan();
    m_window.release()->deleteLater();
}

void XEmbedTrayIcon::Dock(std::uint32_t manager, bool argb) {
    Drop();
    m_manager = manager;
    if (manager == 0) return;
    m_window =
        std::make_unique<XEmbedIconWindow>(argb, [this](QSystemTrayIcon::ActivationReason r) {
            const std::uint32_t code = NotificationArea::CallbackCode(r);
            if (listener && code != 0) listener->IconClicked(code);
        });
    m_window->SetIcon(m_icon);
    m_window->setToolTip(m_tip);
    // Named before the tray sees it: trays that hand the icon on read the name once.
    NameWindow();
    RequestDock(manager, *m_window);
}

bool XEmbedTrayIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_shown || eventType != "xcb_generic_event_t") return false;
    if (const std::uint32_t manager = AnnouncedTrayManager(message)) {
        // A tray that starts or replaces the one we were in.
        if (manager != m_manager) Dock(manager, FindTrayManager().argb);
        return false;
    }
    if (!m_window) return false;
    switch (DockChangeOf(message, static_cast<std::uint32_t>(m_window->winId()))) {
        case DockChange::Docked:
            // The tray has taken the window: from now on Qt paints it.
            m_docked = true;
            m_window->show();
            break;
        case DockChange::Undocked:
            // The tray went and X handed the window back to the root: never on
            // the screen by itself; the next tray gets a new one.
            Drop();
            m_manager = 0;
            break;
        case DockChange::None:
            break;
    }
    return false;
}

void XEmbedTrayIcon::NameWindow() {
    // Trays that pass XEmbed icons on to a StatusNotifierItem host (lxqt-panel's,
    // KDE's proxy) show the docked window's name as the tip.
    if (m_window) qm::qt::NameWindow(*m_window, m_tip);
}

}  // namespace qm::qt
