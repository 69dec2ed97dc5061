/*
 * Offers one tray icon over D-Bus and asks the StatusNotifierWatcher to take it. show() claims a
 * bus name, exports the item and its menu, and then Register() asks asynchronously, trying again
 * after an error until the attempts run out. Until the export succeeds, the setters for icon and
 * tip only store their values; afterwards they also lead to change signals that tell the host to
 * read again. Tip signals pass through pacer_ and tipHold_, while clicks travel the other way, to
 * listener as mouse messages.
 */
#include "StatusNotifierItem.h"

#include <chrono>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "NotifyIconData.h"
#include "Trace.h"

namespace qm::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// A watcher that has just taken its name may not have its object yet.
constexpr int kRetryMs = 500;
constexpr int kAttempts = 10;

// A steady clock, so that setting the system time neither stretches nor cuts a hold of the pacer.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString NextService() {
    // Keeps names apart within one process: process 4711 gets a name ending in -4711-1 for its
    // first item and -4711-2 for the next.
    static int serial = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++serial);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus)
    : bus_(std::move(bus)), service_(NextService()), menu_(listener) {
    sni::RegisterTypes();
    tipHold_.setSingleShot(true);
    connect(&tipHold_, &QTimer::timeout, this, [this] {
        // SendTip() reads tip_ as it is now, so several changes during one hold go out as a single
        // signal with the latest text.
        if (pacer_.Flush(NowMs())) SendTip();
    });
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &StatusNotifierItem::Register);
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!exported_) return;
    bus_.unregisterObject(kMenuPath);
    bus_.unregisterObject(kItemPath);
    bus_.unregisterService(service_);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    pixmaps_ = sni::PixmapsOf(icon);
    if (exported_) emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip) {
    tip_ = tip;
    if (!exported_) return;
    // With a period of 1000 ms, a tip sent at 5000 and changed at 5300 starts a hold of 700 ms. A
    // change at 5600 gets AlreadyHeld and only replaces tip_, which goes out at 6000.
    const TipPacer::Decision d = pacer_.Changed(NowMs());
    if (d.step == TipPacer::Step::SendNow)
        SendTip();
    else if (d.step == TipPacer::Step::HoldThenFlush)
        tipHold_.start(static_cast<int>(d.waitMs));
}

void StatusNotifierItem::SendTip() {
    if (TraceOn()) TraceLine("tray tip sent " + TraceText(tip_));
    emit NewToolTip();
}

sni::ToolTip StatusNotifierItem::toolTip() const {
    // Hosts show the title; the tip has one line.
    return sni::ToolTip{QString(), {}, tip_, QString()};
}

void StatusNotifierItem::show() {
    if (exported_) return;
    if (!bus_.registerService(service_) ||
        !bus_.registerObject(kItemPath, this,
                             QDBusConnection::ExportScriptableSlots |
                                 QDBusConnection::ExportScriptableSignals |
                                 QDBusConnection::ExportAllProperties) ||
        !bus_.registerObject(kMenuPath, &menu_,
                             QDBusConnection::ExportScriptableSlots |
                                 QDBusConnection::ExportScriptableSignals |
                                 QDBusConnection::ExportAllProperties)) {
        if (TraceOn()) TraceLine("tray sni refused cannot export " + TraceText(service_));
        // The menu comes last in the chain, so after a failure only the item and the name can need
        // taking back. exported_ stays false, and a later show() tries again.
        bus_.unregisterObject(kItemPath);
        bus_.unregisterService(service_);
        return;
    }
    exported_ = true;
    pacer_.Changed(NowMs());  // the first read of the tip is the host's own
    Register();
}

void StatusNotifierItem::Register() {
    // The first call counts too: ten attempts have nine pauses of 500 ms, so the refusal is traced
    // after 4.5 seconds at the earliest, plus the time of the calls.
    ++attempts_;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    auto* watch = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // The watcher is the sender of the signal being handled, so it must not be deleted before
        // control is back in the event loop.
        w->deleteLater();
        const QDBusPendingReply<> reply = *w;
        if (!reply.isError()) {
            if (TraceOn()) TraceLine("tray shown sni " + TraceText(service_));
            return;
        }
        if (attempts_ < kAttempts) {
            retry_.start();
            return;
        }
        if (TraceOn()) TraceLine("tray sni refused " + TraceText(reply.error().message()));
    });
}

void StatusNotifierItem::Click(std::uint32_t mouseMessage) {
    if (listener) listener->IconClicked(mouseMessage);
}

void StatusNotifierItem::Activate(int, int) {
    Click(shell::kWmLButtonUp);
}

void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::ContextMenu(int, int) {
    Click(shell::kWmRButtonUp);
}

void StatusNotifierItem::Scroll(int, const QString&) {}

}  // namespace qm::qt
