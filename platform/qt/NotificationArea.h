#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QSystemTrayIcon>

#include "TrayListener.h"

class QMenu;

namespace qm::qt {

class Artwork;
class TrayHosts;
struct TrayOffer;

// The kinds of tray that an icon can live on.
enum class TrayKind { None, StatusNotifier, XEmbed };

// The few calls made on the desktop's tray icon, one class per kind of tray
// (StatusNotifierItem, XEmbedTrayIcon); tests count them.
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

// Whether a StatusNotifier host is registered on the session bus, which is
// how Qt decides, once per run, that its own tray icon is a D-Bus one whose
// host draws the icon's menu.
bool StatusNotifierHostPresent();

// Shell_NotifyIconA over the desktop's trays: one icon, identified by the hWnd
// and uID of its add request, on a StatusNotifierItem host when the session
// bus has one, else on an XEmbed tray. When its tray goes, the icon waits for
// the next one, of either kind, and the listener hears TrayGone.
class NotificationArea : public QObject, private TrayIconListener {
  public:
    using IconFactory = std::function<std::unique_ptr<ITrayIcon>(TrayKind)>;
    using OfferProbe = std::function<TrayOffer()>;

    explicit NotificationArea(const Artwork& artwork);
    ~NotificationArea() override;

    // Answers nonzero when the request was carried out.
    int Notify(std::uint32_t dwMessage, const std::uint8_t* record);

    // A tray is on the desktop now.
    bool Available() const;
    // True while Qt's tray icon is a D-Bus one whose host draws the menu: the
    // window then opens none of its own for a right click.
    bool HostDrawsMenu() const;
    // An icon is on the desktop now, and on which kind of tray.
    bool Shown() const { return icon_ != nullptr; }
    TrayKind Kind() const { return kind_; }
    // An add waits for a tray to appear.
    bool Pending() const { return added_ && !icon_; }
    const QString& ToolTip() const { return tip_; }
    int Picture() const { return picture_; }

    // Where mouse activity over the icon goes, as the record's callback
    // message, and the host-drawn menu's items.
    void SetListener(TrayListener* listener) { listener_ = listener; }

    // Seams for tests.
    void SetIconFactory(IconFactory factory) { factory_ = std::move(factory); }
    void SetOffer(OfferProbe probe) { probe_ = std::move(probe); }
    void SetHostDrawsMenu(std::function<bool()> hostDrawsMenu);
    // Looks at the trays now instead of on their next change.
    void PollForArea();

    // The mouse message that an activation stands for, or 0.
    static std::uint32_t CallbackCode(QSystemTrayIcon::ActivationReason reason);

    // Takes the icon off the desktop whatever was requested (the window is going).
    void Clear();

  private:
    int Add(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    int Modify(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    void CreateIcon(TrayKind kind);
    std::unique_ptr<ITrayIcon> MakeIcon(TrayKind kind);

    void IconClicked(std::uint32_t mouseMessage) override;
    void RestoreChosen() override;
    void ExitChosen() override;

    const Artwork& artwork_;
    TrayListener* listener_ = nullptr;
    std::unique_ptr<TrayHosts> hosts_;
    IconFactory factory_;
    OfferProbe probe_;
    std::function<bool()> hostDrawsMenu_;
    mutable int hostDrawsMenuKnown_ = -1;
    std::unique_ptr<ITrayIcon> icon_;
    TrayKind kind_ = TrayKind::None;
    std::unique_ptr<QMenu> menu_;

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
