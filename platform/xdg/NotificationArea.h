#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QSystemTrayIcon>

#include "Tray.h"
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

// Shell_NotifyIconA over the desktop's trays: one icon, identified by the hWnd
// and uID of its add request, on a StatusNotifierItem host when the session
// bus has one, else on an XEmbed tray. When its tray goes, the icon waits for
// the next one, of either kind, and the listener hears TrayGone.
class NotificationArea : public QObject, public ITray, private TrayIconListener {
  public:
    using IconFactory = std::function<std::unique_ptr<ITrayIcon>(TrayKind)>;
    using OfferProbe = std::function<TrayOffer()>;

    explicit NotificationArea(const Artwork& artwork);
    ~NotificationArea() override;

    // Answers nonzero when the request was carried out.
    int Notify(std::uint32_t dwMessage, const std::uint8_t* record) override;

    // A tray is on the desktop now.
    bool Available() const override;
    // True while the icon's host draws the menu: the window then opens none of
    // its own for a right click.
    bool HostDrawsMenu() const override;
    // An icon is on the desktop now, and on which kind of tray.
    bool Shown() const override { return m_icon != nullptr; }
    TrayKind Kind() const { return m_kind; }
    // An add waits for a tray to appear.
    bool Pending() const { return m_added && !m_icon; }
    const QString& ToolTip() const { return m_tip; }
    int Picture() const { return m_picture; }

    // Where mouse activity over the icon goes, as the record's callback
    // message, and the host-drawn menu's items.
    void SetListener(NotificationAreaListener* listener) override { m_listener = listener; }

    // Seams for tests.
    void SetIconFactory(IconFactory factory) { m_factory = std::move(factory); }
    void SetOffer(OfferProbe probe) { m_probe = std::move(probe); }
    void SetHostDrawsMenu(std::function<bool()> hostDrawsMenu);
    // Looks at the trays now instead of on their next change.
    void PollForArea();

    // The mouse message that an activation stands for, or 0.
    static std::uint32_t CallbackCode(QSystemTrayIcon::ActivationReason reason);

    // Takes the icon off the desktop whatever was requested (the window is going).
    void Clear() override;

  private:
    int Add(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    int Modify(std::uint32_t flags, std::uint32_t callbackMessage, int picture, const QString& tip);
    void CreateIcon(TrayKind kind);
    std::unique_ptr<ITrayIcon> MakeIcon(TrayKind kind);

    void IconClicked(std::uint32_t mouseMessage) override;
    void RestoreChosen() override;
    void ExitChosen() override;

    const Artwork& m_artwork;
    NotificationAreaListener* m_listener = nullptr;
    std::unique_ptr<TrayHosts> m_hosts;
    IconFactory m_factory;
    OfferProbe m_probe;
    std::function<bool()> m_hostDrawsMenu;
    mutable int m_hostDrawsMenuKnown = -1;
    std::unique_ptr<ITrayIcon> m_icon;
    TrayKind m_kind = TrayKind::None;
    std::unique_ptr<QMenu> m_menu;

    bool m_added = false;
    std::uint32_t m_hWnd = 0;
    std::uint32_t m_uID = 0;
    bool m_hasMessage = false;
    std::uint32_t m_callbackMessage = 0;
    int m_picture = 0;
    bool m_hasTip = false;
    QString m_tip;
    std::vector<std::uint32_t> m_clicksOnTheWay;  // queued for the listener
};

}  // namespace qm::qt
