/*
 * Offers the tray icon as a D-Bus object that a host reads and clicks on. show() exports the item
 * and its menu under a fresh bus name and then registers that name with the watcher, trying again
 * after errors. Changes to the icon or tip are stored first and then announced by signals without
 * content, upon which the host reads the property. Calls from the host pass the shared gate before
 * they become mouse messages for the listener.
 */
#include "StatusNotifierItem.h"

#include <chrono>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "GatedIntrospection.h"
#include "GatedProperties.h"
#include "NotifyIconData.h"
#include "Trace.h"

namespace qm::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// A watcher that has just taken its name may not have its object yet.
constexpr int kRetryMs = 500;
// Ten calls in all, so at most nine waits of 500 ms, 4.5 s, besides the time that the replies
// take.
constexpr int kAttempts = 10;
// The properties are listed by Qt and answered by the gated adaptor.
constexpr QDBusConnection::RegisterOptions kExported =
    QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
    QDBusConnection::ExportAllProperties | QDBusConnection::ExportAdaptors;

// Holds one callback at a time on a single-shot timer, which needs the event loop of its thread to
// run.
class SteadyTimerClock final : public PacerClock {
  public:
    SteadyTimerClock() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_due(); });
    }
    std::int64_t NowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void CallAfter(std::int64_t waitMs, std::function<void()> due) override {
        // A second call before the timer fires replaces the callback and starts the wait anew.
        m_due = std::move(due);
        m_timer.start(static_cast<int>(waitMs));
    }

  private:
    QTimer m_timer;
    std::function<void()> m_due;
};

// The serial keeps names apart within one process: process 1234 gets
// org.kde.StatusNotifierItem-1234-1, then org.kde.StatusNotifierItem-1234-2.
QString NextService() {
    static int serial = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++serial);
}

}  // namespace

std::unique_ptr<PacerClock> StatusNotifierItem::SteadyClock() {
    return std::make_unique<SteadyTimerClock>();
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, std::unique_ptr<PacerClock> clock)
    : m_bus(std::move(bus)),
      m_service(NextService()),
      m_gate(m_bus),
      m_menu(listener, m_gate),
      m_clock(std::move(clock)) {
    // Must come before show(), as the exported properties use these types.
    sni::RegisterTypes();
    new GatedProperties(this, *this, m_gate);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &StatusNotifierItem::Register);
}

StatusNotifierItem::~StatusNotifierItem() {
    // Nothing is on the bus unless show() succeeded. The objects are withdrawn here, while the
    // menu and the gate, both members, still exist.
    if (!m_exported) return;
    m_bus.unregisterObject(kMenuPath);
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterService(m_service);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    m_pixmaps = sni::PixmapsOf(icon);
    // Before the export no signal is needed: the host finds the stored pixmaps when it first reads
    // the property.
    if (m_exported) emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip) {
    // Stored before any pacing, so a read of the property gets the new text even while the signal
    // is held back.
    m_tip = tip;
    if (!m_exported) return;
    const TipPacer::Decision d = m_pacer.Changed(m_clock->NowMs());
    if (d.step == TipPacer::Step::SendNow) {
        SendTip();
    } else if (d.step == TipPacer::Step::HoldThenFlush) {
        // The callback carries no text; after several changes during the wait, the host reads the
        // last one.
        m_clock->CallAfter(d.waitMs, [this] {
            if (m_pacer.Flush(m_clock->NowMs())) SendTip();
        });
    }
}

void StatusNotifierItem::SendTip() {
    if (TraceOn()) TraceLine("tray tip sent " + m_tip.toStdString());
    emit NewToolTip();
}

sni::ToolTip StatusNotifierItem::toolTip() const {
    // Hosts show the title; the tip has one line.
    return sni::ToolTip{QString(), {}, m_tip, QString()};
}

void StatusNotifierItem::show() {
    if (m_exported) return;
    // The menu is exported last, so when a step fails there is no menu to withdraw below, and
    // m_exported stays false for a later show() to try again.
    if (!m_bus.registerService(m_service) || !m_bus.registerObject(kItemPath, this, kExported) ||
        !m_bus.registerObject(kMenuPath, &m_menu, kExported)) {
        if (TraceOn()) TraceLine("tray sni refused cannot export " + m_service.toStdString());
        m_bus.unregisterObject(kItemPath);
        m_bus.unregisterService(m_service);
        return;
    }
    m_exported = true;
    GatedIntrospection::Add(this, *this, m_gate, m_bus, kItemPath);
    m_menu.Exported(m_bus, kMenuPath);
    m_pacer.Changed(m_clock->NowMs());  // the first read of the tip is the host's own
    // Comes last because the watcher may lead a host to read the properties and the menu at once.
    Register();
}

void StatusNotifierItem::Register() {
    ++m_attempts;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // The call is asynchronous so that a slow watcher does not block the window; the watch is a
    // child of this item and goes with it.
    auto* watch = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<> reply = *w;
        if (!reply.isError()) {
            if (TraceOn()) TraceLine("tray shown sni " + m_service.toStdString());
            return;
        }
        // An absent watcher is an error too and is retried the same way. The count includes the
        // call just answered: the ninth error still starts the timer, the tenth does not.
        if (m_attempts < kAttempts) {
            m_retry.start();
            return;
        }
        if (TraceOn()) TraceLine("tray sni refused " + reply.error().message().toStdString());
    });
}

void StatusNotifierItem::Click(std::uint32_t mouseMessage) {
    if (listener) listener->IconClicked(mouseMessage);
}

void StatusNotifierItem::Activate(int, int) {
    // The host's coordinates are not used; the listener gets just the mouse message.
    if (m_gate.Let(*this, CallGate::Kind::Click)) Click(shell::kWmLButtonUp);
}

void StatusNotifierItem::SecondaryActivate(int, int) {
    // No click follows, but the gate must still see the call, since it also sends the error or
    // withholds the reply.
    m_gate.Let(*this, CallGate::Kind::Click);
}

void StatusNotifierItem::ContextMenu(int, int) {
    if (m_gate.Let(*this, CallGate::Kind::Click)) Click(shell::kWmRButtonUp);
}

void StatusNotifierItem::Scroll(int, const QString&) {
    m_gate.Let(*this, CallGate::Kind::Click);
}

}  // namespace qm::qt
