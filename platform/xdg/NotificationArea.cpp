#include "NotificationArea.h"

#include <algorithm>

#include <QDBusConnection>
#include <QMenu>
#include <QPixmap>

#include "Artwork.h"
#include "NotifyIconData.h"
#include "StatusNotifierItem.h"
#include "Trace.h"
#include "TrayHosts.h"
#include "XEmbedTrayIcon.h"

namespace qm::qt {

namespace {

QIcon BlankIcon() {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

std::string TipTrace(const QString& tip) {
    return " tip " + tip.toStdString();
}

}  // namespace

NotificationArea::NotificationArea(const Artwork& artwork)
    : m_artwork(artwork),
      m_hosts(std::make_unique<TrayHosts>(QDBusConnection::sessionBus())),
      m_factory([this](TrayKind kind) { return MakeIcon(kind); }),
      m_probe([this] { return m_hosts->Offer(); }),
      // The XEmbed icon is the program's own window: its right click opens the
      // window's menu, and no host draws one for it.
      m_hostDrawsMenu([] { return false; }) {
    connect(m_hosts.get(), &TrayHosts::changed, this, &NotificationArea::PollForArea);
    connect(m_hosts.get(), &TrayHosts::watcherReplaced, this, [this] {
        // A new name registers with the new watcher.
        if (m_kind != TrayKind::StatusNotifier) return;
        m_icon.reset();
        CreateIcon(TrayKind::StatusNotifier);
    });
}

NotificationArea::~NotificationArea() = default;

std::unique_ptr<ITrayIcon> NotificationArea::MakeIcon(TrayKind kind) {
    if (kind == TrayKind::StatusNotifier)
        return std::make_unique<StatusNotifierItem>(m_hosts->Bus());
    return std::make_unique<XEmbedTrayIcon>();
}

bool NotificationArea::Available() const {
    const TrayOffer offer = m_probe();
    return offer.statusNotifier || offer.xembed;
}

bool NotificationArea::HostDrawsMenu() const {
    if (m_kind != TrayKind::XEmbed) return false;
    if (m_hostDrawsMenuKnown < 0) m_hostDrawsMenuKnown = m_hostDrawsMenu() ? 1 : 0;
    return m_hostDrawsMenuKnown == 1;
}

void NotificationArea::SetHostDrawsMenu(std::function<bool()> hostDrawsMenu) {
    m_hostDrawsMenu = std::move(hostDrawsMenu);
    m_hostDrawsMenuKnown = -1;
}

std::uint32_t NotificationArea::CallbackCode(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return shell::kWmLButtonUp;
        case QSystemTrayIcon::DoubleClick:
            return shell::kWmLButtonDblClk;
        case QSystemTrayIcon::Context:
            return shell::kWmRButtonUp;
        case QSystemTrayIcon::MiddleClick:
            return shell::kWmMButtonUp;
        default:
            return 0;
    }
}

int NotificationArea::Notify(std::uint32_t dwMessage, const std::uint8_t* record) {
    if (!record) return 0;
    const NotifyIconData r = NotifyIconData::Decode(record);
    // The tip's bytes come one to one from 8-bit characters.
    const std::string tipBytes = r.Tip();
    const QString tip =
        QString::fromLatin1(tipBytes.data(), static_cast<qsizetype>(tipBytes.size()));
    const int picture = Artwork::IconOfHandle(r.hIcon);
    const bool wantsIcon = (r.uFlags & shell::kNifIcon) != 0;
    const char* name = dwMessage == shell::kNimAdd      ? "add"
                       : dwMessage == shell::kNimModify ? "modify"
                                                        : "delete";
    auto refuse = [&] {
        if (TraceOn()) TraceLine(std::string("tray ") + name + " refused");
        return 0;
    };
    if (dwMessage > shell::kNimDelete) return 0;
    if (wantsIcon && picture == 0 && dwMessage != shell::kNimDelete) return refuse();

    if (dwMessage == shell::kNimAdd) {
        if (m_added) return refuse();
        m_hWnd = r.hWnd;
        m_uID = r.uID;
        return Add(r.uFlags, r.uCallbackMessage, picture, tip);
    }
    if (!m_added || r.hWnd != m_hWnd || r.uID != m_uID) return refuse();
    if (dwMessage == shell::kNimModify) return Modify(r.uFlags, r.uCallbackMessage, picture, tip);

    if (TraceOn()) TraceLine("tray delete");
    Clear();
    return 1;
}

int NotificationArea::Add(std::uint32_t flags, std::uint32_t callbackMessage, int picture,
                          const QString& tip) {
    m_added = true;
    m_hasMessage = (flags & shell::kNifMessage) != 0;
    m_callbackMessage = m_hasMessage ? callbackMessage : 0;
    m_picture = (flags & shell::kNifIcon) ? picture : 0;
    m_hasTip = (flags & shell::kNifTip) != 0;
    m_tip = m_hasTip ? tip : QString();
    if (TraceOn())
        TraceLine("tray add icon " + std::to_string(m_picture) + (m_hasTip ? TipTrace(m_tip) : ""));
    PollForArea();
    if (Pending() && TraceOn()) TraceLine("tray pending");
    return 1;
}

int NotificationArea::Modify(std::uint32_t flags, std::uint32_t callbackMessage, int picture,
                             const QString& tip) {
    if (flags & shell::kNifMessage) {
        m_hasMessage = true;
        m_callbackMessage = callbackMessage;
    }
    std::string trace;
    // Only what changes reaches the desktop: this runs five times a second.
    if ((flags & shell::kNifIcon) && picture != m_picture) {
        m_picture = picture;
        if (m_icon) m_icon->setIcon(m_artwork.Icon(m_picture));
        if (TraceOn()) trace += " icon " + std::to_string(m_picture);
    }
    if ((flags & shell::kNifTip) && (!m_hasTip || tip != m_tip)) {
        m_hasTip = true;
        m_tip = tip;
        if (m_icon) m_icon->setToolTip(m_tip);
        if (TraceOn()) trace += TipTrace(m_tip);
    }
    if (TraceOn() && !trace.empty()) TraceLine("tray modify" + trace);
    return 1;
}

void NotificationArea::PollForArea() {
    if (!m_added) return;
    const TrayOffer offer = m_probe();
    if (m_icon) {
        const bool hostThere =
            m_kind == TrayKind::StatusNotifier ? offer.statusNotifier : offer.xembed;
        // A StatusNotifierItem host draws our own tip and menu: the icon moves
        // there from an XEmbed tray as soon as one appears (a panel that offers
        // both may take the XEmbed selection first).
        if (hostThere && !(m_kind == TrayKind::XEmbed && offer.statusNotifier)) return;
        m_icon.reset();
        m_kind = TrayKind::None;
        if (!hostThere) {
            if (TraceOn()) TraceLine("tray host gone");
            if (m_listener) m_listener->TrayGone();
            if (!m_added) return;  // the listener may have unloaded the window
        }
    }
    if (offer.statusNotifier)
        CreateIcon(TrayKind::StatusNotifier);
    else if (offer.xembed)
        CreateIcon(TrayKind::XEmbed);
}

void NotificationArea::CreateIcon(TrayKind kind) {
    m_icon = m_factory(kind);
    if (!m_icon) return;  // the icon comes with the next look at the trays
    m_kind = kind;
    m_icon->listener = this;
    m_icon->setIcon(m_picture ? m_artwork.Icon(m_picture) : BlankIcon());
    if (m_hasTip) m_icon->setToolTip(m_tip);
    if (HostDrawsMenu()) {
        // The host shows this menu itself; on an XEmbed tray the window opens its own.
        if (!m_menu) {
            m_menu = std::make_unique<QMenu>();
            connect(m_menu->addAction(QStringLiteral("&Restore")), &QAction::triggered, this,
                    [this] { RestoreChosen(); });
            connect(m_menu->addAction(QStringLiteral("&Exit")), &QAction::triggered, this,
                    [this] { ExitChosen(); });
        }
        m_icon->setContextMenu(m_menu.get());
    }
    if (kind == TrayKind::XEmbed && TraceOn()) TraceLine("tray shown xembed");
    m_icon->show();
}

void NotificationArea::IconClicked(std::uint32_t code) {
    if (!m_hasMessage) return;
    // Delivered from the event loop, not from inside the tray's own mouse handling,
    // so that the window may open a modal menu. A click already on its way
    // stands for the same one again: a peer that clicks faster than the window
    // takes clicks fills no queue.
    if (std::find(m_clicksOnTheWay.begin(), m_clicksOnTheWay.end(), code) != m_clicksOnTheWay.end())
        return;
    m_clicksOnTheWay.push_back(code);
    const std::uint32_t message = m_callbackMessage;
    const std::uint32_t id = m_uID;
    QMetaObject::invokeMethod(
        this,
        [this, message, id, code] {
            std::erase(m_clicksOnTheWay, code);
            if (TraceOn()) TraceLine("callback " + std::to_string(code));
            if (m_listener) m_listener->ShellCallback(message, id, code);
        },
        Qt::QueuedConnection);
}

void NotificationArea::RestoreChosen() {
    if (m_listener) m_listener->MenuRestore();
}

void NotificationArea::ExitChosen() {
    if (m_listener) m_listener->MenuExit();
}

void NotificationArea::Clear() {
    m_icon.reset();
    m_kind = TrayKind::None;
    m_added = false;
    m_hWnd = m_uID = 0;
    m_hasMessage = false;
    m_callbackMessage = 0;
    m_picture = 0;
    m_hasTip = false;
    m_tip.clear();
}

}  // namespace qm::qt
