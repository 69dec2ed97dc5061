/*
 * Turns add, modify and delete records into one tray icon on whichever desktop tray is present.
 * Notify decodes a record, checks it and hands it to Add or Modify, which keep the wanted picture,
 * tip and callback in fields, so that PollForArea can build the icon later, or again on another
 * tray. A change in hosts_ runs PollForArea, which drops an icon whose tray has gone and makes the
 * next one through CreateIcon. Clicks travel back through IconClicked to the listener. Clear ends
 * the request, after which a new add is accepted.
 */
#include "NotificationArea.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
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
    return " tip " + TraceText(tip);
}

}  // namespace

// Two things must hold: the watcher is on the bus, and it reports a registered host. The name is
// looked up first, so that nothing is asked of a service that is not running.
bool StatusNotifierHostPresent() {
    static const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(kWatcher)) return false;
    QDBusInterface watcher(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

NotificationArea::NotificationArea(const Artwork& artwork)
    : artwork_(artwork),
      hosts_(std::make_unique<TrayHosts>(QDBusConnection::sessionBus())),
      factory_([this](TrayKind kind) { return MakeIcon(kind); }),
      probe_([this] { return hosts_->Offer(); }),
      hostDrawsMenu_(StatusNotifierHostPresent) {
    connect(hosts_.get(), &TrayHosts::changed, this, &NotificationArea::PollForArea);
}

NotificationArea::~NotificationArea() = default;

std::unique_ptr<ITrayIcon> NotificationArea::MakeIcon(TrayKind kind) {
    if (kind == TrayKind::StatusNotifier)
        return std::make_unique<StatusNotifierItem>(hosts_->Bus());
    return std::make_unique<XEmbedTrayIcon>();
}

bool NotificationArea::Available() const {
    const TrayOffer offer = probe_();
    return offer.statusNotifier || offer.xembed;
}

// Answers for the icon in use, so kind_ must be set before the call. The probe's result is kept as
// 0 or 1, with -1 for not asked yet; a StatusNotifier icon gets false without asking.
bool NotificationArea::HostDrawsMenu() const {
    if (kind_ != TrayKind::XEmbed) return false;
    // Qt decides once per run which tray its icon uses; so does this.
    if (hostDrawsMenuKnown_ < 0) hostDrawsMenuKnown_ = hostDrawsMenu_() ? 1 : 0;
    return hostDrawsMenuKnown_ == 1;
}

void NotificationArea::SetHostDrawsMenu(std::function<bool()> hostDrawsMenu) {
    hostDrawsMenu_ = std::move(hostDrawsMenu);
    hostDrawsMenuKnown_ = -1;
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

// Answers 0 for a null record, a message above kNimDelete, an add while one is held, and a modify
// or delete whose hWnd and uID differ from those of the add: after an add with uID 1, a modify
// with uID 2 changes nothing.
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
    // A handle that yields picture 0 is refused for add and modify, but a delete uses only hWnd
    // and uID, so its icon handle does not matter.
    if (wantsIcon && picture == 0 && dwMessage != shell::kNimDelete) return refuse();

    if (dwMessage == shell::kNimAdd) {
        if (added_) return refuse();
        hWnd_ = r.hWnd;
        uID_ = r.uID;
        return Add(r.uFlags, r.uCallbackMessage, picture, tip);
    }
    if (!added_ || r.hWnd != hWnd_ || r.uID != uID_) return refuse();
    if (dwMessage == shell::kNimModify) return Modify(r.uFlags, r.uCallbackMessage, picture, tip);

    if (TraceOn()) TraceLine("tray delete");
    Clear();
    return 1;
}

int NotificationArea::Add(std::uint32_t flags, std::uint32_t callbackMessage, int picture,
                          const QString& tip) {
    // The request is recorded in full before a tray is looked for: PollForArea returns at once
    // unless added_ is set, and CreateIcon reads the fields. With no tray the add still succeeds
    // and stays pending.
    added_ = true;
    hasMessage_ = (flags & shell::kNifMessage) != 0;
    callbackMessage_ = hasMessage_ ? callbackMessage : 0;
    picture_ = (flags & shell::kNifIcon) ? picture : 0;
    hasTip_ = (flags & shell::kNifTip) != 0;
    tip_ = hasTip_ ? tip : QString();
    if (TraceOn())
        TraceLine("tray add icon " + std::to_string(picture_) + (hasTip_ ? TipTrace(tip_) : ""));
    PollForArea();
    if (Pending() && TraceOn()) TraceLine("tray pending");
    return 1;
}

int NotificationArea::Modify(std::uint32_t flags, std::uint32_t callbackMessage, int picture,
                             const QString& tip) {
    if (flags & shell::kNifMessage) {
        hasMessage_ = true;
        callbackMessage_ = callbackMessage;
    }
    std::string trace;
    // Only what changes reaches the desktop: this runs five times a second.
    if ((flags & shell::kNifIcon) && picture != picture_) {
        picture_ = picture;
        if (icon_) icon_->setIcon(artwork_.Icon(picture_));
        if (TraceOn()) trace += " icon " + std::to_string(picture_);
    }
    // The test of hasTip_ lets a first tip through even if it is empty, and so equal to the
    // cleared tip_. The fields are updated without an icon too, since CreateIcon takes them up
    // later.
    if ((flags & shell::kNifTip) && (!hasTip_ || tip != tip_)) {
        hasTip_ = true;
        tip_ = tip;
        if (icon_) icon_->setToolTip(tip_);
        if (TraceOn()) trace += TipTrace(tip_);
    }
    if (TraceOn() && !trace.empty()) TraceLine("tray modify" + trace);
    return 1;
}

void NotificationArea::PollForArea() {
    if (!added_) return;
    const TrayOffer offer = probe_();
    // An icon stays while its own kind of tray is offered, even when the other kind appears; only
    // after its loss is the choice made anew, StatusNotifier first.
    if (icon_) {
        const bool hostThere =
            kind_ == TrayKind::StatusNotifier ? offer.statusNotifier : offer.xembed;
        if (hostThere) return;
        if (TraceOn()) TraceLine("tray host gone");
        // The icon is dropped before the listener is told, so that Shown and Kind already give the
        // new state inside TrayGone.
        icon_.reset();
        kind_ = TrayKind::None;
        if (listener_) listener_->TrayGone();
        if (!added_) return;  // the listener may have unloaded the window
    }
    // Qt's tray icon is made only while no watcher is on the bus: Qt then
    // settles for the XEmbed tray for the rest of the run.
    if (offer.statusNotifier)
        CreateIcon(TrayKind::StatusNotifier);
    else if (offer.xembed)
        CreateIcon(TrayKind::XEmbed);
}

void NotificationArea::CreateIcon(TrayKind kind) {
    // Set first, because HostDrawsMenu below reads kind_.
    kind_ = kind;
    icon_ = factory_(kind);
    icon_->listener = this;
    icon_->setIcon(picture_ ? artwork_.Icon(picture_) : BlankIcon());
    if (hasTip_) icon_->setToolTip(tip_);
    if (HostDrawsMenu()) {
        // The host shows this menu itself; on an XEmbed tray the window opens its own.
        if (!menu_) {
            menu_ = std::make_unique<QMenu>();
            connect(menu_->addAction(QStringLiteral("&Restore")), &QAction::triggered, this,
                    [this] { RestoreChosen(); });
            connect(menu_->addAction(QStringLiteral("&Exit")), &QAction::triggered, this,
                    [this] { ExitChosen(); });
        }
        icon_->setContextMenu(menu_.get());
    }
    if (kind == TrayKind::XEmbed && TraceOn()) TraceLine("tray shown xembed");
    icon_->show();
}

void NotificationArea::IconClicked(std::uint32_t code) {
    if (!hasMessage_) return;
    // Delivered from the event loop, not from inside the tray's own mouse handling,
    // so that the window may open a modal menu.
    const std::uint32_t message = callbackMessage_;
    const std::uint32_t id = uID_;
    // Message and id are copied into the call, because a Clear before delivery would zero the
    // fields; listener_ is read at delivery.
    QMetaObject::invokeMethod(
        this,
        [this, message, id, code] {
            if (TraceOn()) TraceLine("callback " + std::to_string(code));
            if (listener_) listener_->ShellCallback(message, id, code);
        },
        Qt::QueuedConnection);
}

void NotificationArea::RestoreChosen() {
    if (listener_) listener_->MenuRestore();
}

void NotificationArea::ExitChosen() {
    if (listener_) listener_->MenuExit();
}

// Keeps the listener, the menu and the remembered host answer, which outlast a request; a second
// call finds nothing to do.
void NotificationArea::Clear() {
    icon_.reset();
    kind_ = TrayKind::None;
    added_ = false;
    hWnd_ = uID_ = 0;
    hasMessage_ = false;
    callbackMessage_ = 0;
    picture_ = 0;
    hasTip_ = false;
    tip_.clear();
}

}  // namespace qm::qt
