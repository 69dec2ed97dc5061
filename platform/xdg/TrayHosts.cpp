#include "TrayHosts.h"

#include <functional>
#include <vector>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "Trace.h"
#include "X11Hints.h"

namespace qm::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kKded = QStringLiteral("org.kde.kded5");
// Hosts take bus names of these forms, one per host.
const QString kHostPrefixes[] = {QStringLiteral("org.kde.StatusNotifierHost-"),
                                 QStringLiteral("org.freedesktop.StatusNotifierHost-")};

bool WatcherOnBus(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kWatcher).value();
}

QDBusMessage BusCall(const QString& method, const QVariantList& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(kBus, QStringLiteral("/org/freedesktop/DBus"), kBus, method);
    m.setArguments(args);
    return m;
}

QDBusMessage HostQuestion() {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask.setArguments({kWatcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    return ask;
}

QDBusMessage Ping(const QString& service) {
    return QDBusMessage::createMethodCall(service, QStringLiteral("/"),
                                          QStringLiteral("org.freedesktop.DBus.Peer"),
                                          QStringLiteral("Ping"));
}

// Any reply, an error one too, comes from a peer that runs; a call that timed
// out or whose peer left does not.
bool Answered(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    switch (QDBusError(reply).type()) {
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
        case QDBusError::Disconnected:
        case QDBusError::ServiceUnknown:
            return false;
        default:
            return reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

// Only a plain "no" counts: a watcher that answers but cannot tell is taken at its word.
bool HostSaid(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    const QVariant value = reply.arguments().at(0).value<QDBusVariant>().variant();
    return !value.canConvert<bool>() || value.toBool();
}

QString FirstString(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().at(0).toString();
}

}  // namespace

bool HostDrawsItems(const HostSurvey& survey, bool namesOnly) {
    if (!survey.watcherAnswered) return false;
    if (!survey.hosts.isEmpty()) return survey.hostsAnswering > 0;
    if (namesOnly || survey.watcherOutlivesHosts) return false;
    return survey.watcherSays;
}

// One look at the watcher and its hosts, in two rounds of calls made side by
// side: the watcher's answer and the bus's names, then a ping to every host.
class TrayHosts::Look : public QObject {
  public:
    Look(QDBusConnection bus, int answerMs) : m_bus(std::move(bus)), m_answerMs(answerMs) {
        m_calls = {m_bus.asyncCall(HostQuestion(), m_answerMs),
                   m_bus.asyncCall(BusCall(QStringLiteral("ListNames")), m_answerMs),
                   m_bus.asyncCall(BusCall(QStringLiteral("GetNameOwner"), {kWatcher}), m_answerMs),
                   m_bus.asyncCall(BusCall(QStringLiteral("GetNameOwner"), {kKded}), m_answerMs)};
    }

    bool Done() const { return m_round == 2; }
    const HostSurvey& Survey() const { return m_survey; }

    // Waits for every answer, at most answerMs a round.
    void Wait() {
        while (!Done()) {
            for (QDBusPendingCall& c : m_calls) c.waitForFinished();
            Advance();
        }
    }

    // Follows the answers from the event loop; done() is called once, at the end.
    void Follow(std::function<void()> done) {
        m_done = std::move(done);
        Watch();
    }

  private:
    void Watch() {
        m_waiting = static_cast<int>(m_calls.size());
        for (QDBusPendingCall& c : m_calls) {
            auto* w = new QDBusPendingCallWatcher(c, this);
            connect(w, &QDBusPendingCallWatcher::finished, this, [this, round = m_round] {
                // Each answer of this round once; the round's last moves on.
                if (round != m_round || --m_waiting > 0) return;
                Advance();
                if (!Done())
                    Watch();
                else if (m_done)
                    m_done();
            });
        }
    }

    void Advance() {
        if (m_round == 0) {
            const QDBusMessage ask = m_calls[0].reply();
            m_survey.watcherAnswered = Answered(ask);
            m_survey.watcherSays = m_survey.watcherAnswered && HostSaid(ask);
            const QDBusMessage names = m_calls[1].reply();
            if (names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty())
                for (const QString& name : names.arguments().at(0).toStringList())
                    for (const QString& prefix : kHostPrefixes)
                        if (name.startsWith(prefix)) m_survey.hosts << name;
            const QString watcher = FirstString(m_calls[2].reply());
            m_survey.watcherOutlivesHosts =
                !watcher.isEmpty() && watcher == FirstString(m_calls[3].reply());
            m_calls.clear();
            if (m_survey.watcherAnswered)
                for (const QString& host : m_survey.hosts)
                    m_calls.push_back(m_bus.asyncCall(Ping(host), m_answerMs));
            m_round = m_calls.empty() ? 2 : 1;
        } else if (m_round == 1) {
            for (const QDBusPendingCall& c : m_calls)
                if (Answered(c.reply())) ++m_survey.hostsAnswering;
            m_calls.clear();
            m_round = 2;
        }
    }

    QDBusConnection m_bus;
    const int m_answerMs;
    std::vector<QDBusPendingCall> m_calls;
    int m_round = 0;
    int m_waiting = 0;
    HostSurvey m_survey;
    std::function<void()> m_done;
};

TrayHosts::TrayHosts(QDBusConnection bus) : m_bus(std::move(bus)) {}

TrayOffer TrayHosts::Offer() {
    Begin();
    return m_offer;
}

void TrayHosts::Begin() {
    if (m_begun) return;
    m_begun = true;
    m_watcher.setConnection(m_bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher.addWatchedService(kWatcher);
    // A watcher alone draws nothing: without a host its items are invisible,
    // and a window hidden into them could never be found again. The hosts are
    // followed by their own names as well, since a watcher may outlive them.
    m_bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
                  this, SLOT(HostSignal()));
    m_bus.connect(kWatcher, kWatcherPath, kWatcher,
                  QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(HostSignal()));
    // A host's name has a number of its own, so every name change is heard and sifted.
    m_bus.connect(kBus, QStringLiteral("/org/freedesktop/DBus"), kBus,
                  QStringLiteral("NameOwnerChanged"), this, SLOT(NameChanged(QString)));
    m_askAgain.setSingleShot(true);
    m_askAgain.setInterval(kAskAgainMs);
    connect(&m_askAgain, &QTimer::timeout, this, &TrayHosts::LookLater);
    m_watcherUp = WatcherOnBus(m_bus);
    if (m_watcherUp) LookNow();
    m_offer = {m_watcherUp && m_hostUp, XEmbedTrayPresent()};
    // A panel that goes takes both kinds of tray with it: look at both.
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // Asked without blocking: the watcher may be busy taking its name.
        m_watcherUp = true;
        m_hostUp = false;
        m_namesOnly = false;
        LookLater();
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_watcherUp = false;
        m_hostUp = false;
        m_namesOnly = false;
        Update({false, XEmbedTrayPresent()});
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (oldOwner.isEmpty() || newOwner.isEmpty()) return;
                m_namesOnly = false;
                emit watcherReplaced();
                LookLater();
            });
    if (OnX11()) {
        m_poll.setInterval(kXEmbedPollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Update({m_offer.statusNotifier, XEmbedTrayPresent()});
        });
        m_poll.start();
    }
}

void TrayHosts::LookNow() {
    Look look(m_bus, kAnswerMs);
    look.Wait();
    Judge(look.Survey());
}

void TrayHosts::LookLater() {
    if (!m_watcherUp) return;
    if (m_look) {
        m_lookAgain = true;
        return;
    }
    m_look = new Look(m_bus, kLateAnswerMs);
    m_look->setParent(this);
    m_look->Follow([this] {
        Look* finished = m_look;
        m_look = nullptr;
        finished->deleteLater();
        Judge(finished->Survey());
        Update({m_watcherUp && m_hostUp, m_offer.xembed});
        if (m_lookAgain) {
            m_lookAgain = false;
            LookLater();
        }
    });
}

void TrayHosts::Judge(const HostSurvey& survey) {
    if (!survey.hosts.isEmpty()) m_namesOnly = true;
    const bool up = m_watcherUp && HostDrawsItems(survey, m_namesOnly);
    const bool silent = !survey.watcherAnswered || survey.hostsAnswering < survey.hosts.size();
    if (m_watcherUp && !up && silent) {
        if (TraceOn() && !m_toldSilent)
            TraceLine(survey.watcherAnswered ? "tray sni host not answering"
                                             : "tray sni watcher not answering");
        m_toldSilent = true;
        // A stopped panel may be resumed.
        m_askAgain.start();
    } else {
        m_toldSilent = false;
    }
    m_hostUp = up;
}

void TrayHosts::HostSignal() {
    LookLater();
}

void TrayHosts::NameChanged(const QString& name) {
    for (const QString& prefix : kHostPrefixes)
        if (name.startsWith(prefix)) LookLater();
}

void TrayHosts::Update(TrayOffer now) {
    if (now.statusNotifier == m_offer.statusNotifier && now.xembed == m_offer.xembed) return;
    m_offer = now;
    emit changed();
}

}  // namespace qm::qt
