#include "NotificationArea.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QMenu>
#include <QPixmap>

#include "Artwork.h"
#include "NotifyIconData.h"
#include "Trace.h"

namespace qm::qt {

namespace {

constexpr int kPollMs = 2000;

class SystemTrayIcon final : public ITrayIcon {
  public:
    SystemTrayIcon() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             const std::uint32_t code = NotificationArea::CallbackCode(reason);
                             if (listener && code != 0) listener->IconClicked(code);
                         });
    }
    void setIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void setToolTip(const QString& tip) override { icon_.setToolTip(tip); }
    void setContextMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
    void show() override { icon_.show(); }

  private:
    QSystemTrayIcon icon_;
};

QIcon BlankIcon() {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

std::string TipTrace(const QString& tip) {
    return " tip " + TraceText(tip);
}

}  // namespace

std::unique_ptr<ITrayIcon> MakeSystemTrayIcon() {
    return std::make_unique<SystemTrayIcon>();
}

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
      factory_(MakeSystemTrayIcon),
      available_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      hostDrawsMenu_(StatusNotifierHostPresent) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &NotificationArea::PollForArea);
}

NotificationArea::~NotificationArea() = default;

bool NotificationArea::Available() const {
    return available_();
}

bool NotificationArea::HostDrawsMenu() const {
    // Qt decides once per run which tray it uses; so does this.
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
    added_ = true;
    hasMessage_ = (flags & shell::kNifMessage) != 0;
    callbackMessage_ = hasMessage_ ? callbackMessage : 0;
    picture_ = (flags & shell::kNifIcon) ? picture : 0;
    hasTip_ = (flags & shell::kNifTip) != 0;
    tip_ = hasTip_ ? tip : QString();
    if (TraceOn())
        TraceLine("tray add icon " + std::to_string(picture_) + (hasTip_ ? TipTrace(tip_) : ""));
    if (Available()) {
        CreateIcon();
    } else {
        if (TraceOn()) TraceLine("tray pending");
        poll_.start();
    }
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
    if ((flags & shell::kNifTip) && (!hasTip_ || tip != tip_)) {
        hasTip_ = true;
        tip_ = tip;
        if (icon_) icon_->setToolTip(tip_);
        if (TraceOn()) trace += TipTrace(tip_);
    }
    if (TraceOn() && !trace.empty()) TraceLine("tray modify" + trace);
    return 1;
}

void NotificationArea::CreateIcon() {
    poll_.stop();
    icon_ = factory_();
    icon_->listener = this;
    icon_->setIcon(picture_ ? artwork_.Icon(picture_) : BlankIcon());
    if (hasTip_) icon_->setToolTip(tip_);
    if (HostDrawsMenu()) {
        // The host shows this menu itself; on an XEmbed tray the window opens its own.
        if (!menu_) {
            menu_ = std::make_unique<QMenu>();
            connect(menu_->addAction(QStringLiteral("&Restore")), &QAction::triggered, this,
                    [this] {
                        if (listener_) listener_->MenuRestore();
                    });
            connect(menu_->addAction(QStringLiteral("&Exit")), &QAction::triggered, this, [this] {
                if (listener_) listener_->MenuExit();
            });
        }
        icon_->setContextMenu(menu_.get());
    }
    icon_->show();
}

void NotificationArea::PollForArea() {
    if (Pending() && Available()) CreateIcon();
}

void NotificationArea::IconClicked(std::uint32_t code) {
    if (!hasMessage_) return;
    // Delivered from the event loop, not from inside the tray's own mouse handling,
    // so that the window may open a modal menu.
    const std::uint32_t message = callbackMessage_;
    const std::uint32_t id = uID_;
    QMetaObject::invokeMethod(
        this,
        [this, message, id, code] {
            if (TraceOn()) TraceLine("callback " + std::to_string(code));
            if (listener_) listener_->ShellCallback(message, id, code);
        },
        Qt::QueuedConnection);
}

void NotificationArea::Clear() {
    poll_.stop();
    icon_.reset();
    added_ = false;
    hWnd_ = uID_ = 0;
    hasMessage_ = false;
    callbackMessage_ = 0;
    picture_ = 0;
    hasTip_ = false;
    tip_.clear();
}

}  // namespace qm::qt
