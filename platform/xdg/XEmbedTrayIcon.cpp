#include "XEmbedTrayIcon.h"

#include <cstring>

#include <QApplication>
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include "X11Hints.h"

namespace qm::qt {

namespace {

// The window that Qt docks into the tray; one icon per process.
QWidget* DockedWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (std::strcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0) return w;
    return nullptr;
}

constexpr int kNamingMs = 250;

}  // namespace

XEmbedTrayIcon::XEmbedTrayIcon() {
    m_naming.setInterval(kNamingMs);
    QObject::connect(&m_naming, &QTimer::timeout, &m_icon, [this] { NameDockedWindow(); });
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         const std::uint32_t code = NotificationArea::CallbackCode(reason);
                         if (listener && code != 0) listener->IconClicked(code);
                     });
}

void XEmbedTrayIcon::setToolTip(const QString& tip) {
    const QString before = m_tip;
    m_icon.setToolTip(tip);
    m_tip = tip;
    NameDockedWindow();
    FollowOpenTip(before);
}

void XEmbedTrayIcon::FollowOpenTip(const QString& before) {
    // On an XEmbed tray the tooltip is Qt's own, opened over the docked
    // window; Qt leaves an open one with the text it had when it opened.
    if (before == m_tip || !QToolTip::isVisible() || QToolTip::text() != before) return;
    QWidget* docked = DockedWindow();
    if (!docked) return;
    const QPoint pointer = QCursor::pos();
    if (!docked->rect().contains(docked->mapFromGlobal(pointer))) return;
    QToolTip::showText(pointer, m_tip, docked);
}

void XEmbedTrayIcon::show() {
    m_icon.show();
    NameDockedWindow();
    m_naming.start();
}

void XEmbedTrayIcon::NameDockedWindow() {
    // Trays that pass XEmbed icons on to a StatusNotifierItem host (lxqt-panel's,
    // KDE's proxy) show the docked window's name as the tip: name it so.
    QWidget* docked = DockedWindow();
    if (!docked || (docked->winId() == m_namedWindow && m_named == m_tip)) return;
    if (!NameWindow(*docked, m_tip)) return;
    m_namedWindow = docked->winId();
    m_named = m_tip;
}

}  // namespace qm::qt
