#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include "TrayListener.h"

class QMenu;

namespace qm::qt {

class Artwork;

// The few calls made on the desktop's tray icon; one to one with
// QSystemTrayIcon, so that tests can count them.
class ITrayIcon {
  public:
    virtual ~ITrayIcon() = default;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& tip) = 0;
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    // Told of every click on the icon; set by the notification area.
    TrayIconListener* listener = nullptr;
};

std::unique_ptr<ITrayIcon> MakeSystemTrayIcon();

// Whether the tray host draws the icon's menu itself (StatusNotifierItem over
// D-Bus), as Qt decides it: a watcher on the session bus with a host registered.
bool StatusNotifierHostPresent();

// Shell_NotifyIconA over QSystemTrayIcon: one icon, identified by the hWnd
// and uID of its add request.
class NotificationArea : public QObject, private TrayIconListener {
  public:
    using IconFactory = std::function<std::unique_ptr<ITrayIcon>()>;

    explicit NotificationArea(const Artwork& artwork);
    ~NotificationArea() override;

    // Answers nonzero when the request was carried out.
    int Notify(std::uint32_t dwMessage, const std::uint8_t* record);

    bool Available() const;
    // True while the host draws the menu (SNI): the window then opens none of its own.
    bool HostDrawsMenu() const;
    // An icon is on the desktop now.
    bool Shown() const { return icon_ != nullptr; }
    // An add waits for a notification area to appear.
    bool Pending() const { return added_ && !icon_; }
    const QString& ToolTip() const { return tip_; }
    int Picture() const { return picture_; }

    // Where mouse activity over the icon goes, as the record's callback
    // message, and the host-drawn menu's items.
    void SetListener(TrayListener* listener) { listener_ = listener; }

    // Seams for tests.
    void SetIconFactory(IconFactory factory) { factory_ = std::move(factory); }
    void SetAvailability(std::function<bool()> available) { available_ = std::move(available); }
    void SetHostDrawsMenu(std::function<bool()> hostDrawsMenu);
    // Checks for an area now instead of on the next poll.
    void PollForArea();

    // The mouse message that an activation stands for, or 0.
    static std::uint32_t CallbackCode(QSystemTrayIcon::ActivationReason reason);

    // Takes the icon off the desktop whatever was requested (the window is going).
    void Clear();

  private:
    int Add(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    int Modify(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    void CreateIcon();
    void IconClicked(std::uint32_t mouseMessage) override;

    const Artwork& artwork_;
    TrayListener* listener_ = nullptr;
    IconFactory factory_;
    std::function<bool()> available_;
    std::function<bool()> hostDrawsMenu_;
    mutable int hostDrawsMenuKnown_ = -1;
    std::unique_ptr<ITrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    QTimer poll_;

    bool added_ = false;
    std::uint32_t hWnd_ = 0;
    std::uint32_t uID_ = 0;
    bool hasMessage_ = false;
    std::uint32_t callbackMessage_ = 0;
    int picture_ = 0;
    bool hasTip_ = false;
    QString tip_;
};

}  // namespace qm::qt
