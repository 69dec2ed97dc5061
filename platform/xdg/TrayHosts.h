#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace qm::qt {

// The trays that the desktop offers now.
struct TrayOffer {
    // a StatusNotifierWatcher on the session bus, and a host that answers to draw the items
    bool statusNotifier = false;
    bool xembed = false;  // an XEmbed tray manager on the X11 screen
};

// What the session bus said about its StatusNotifierItem hosts, in one look.
struct HostSurvey {
    bool watcherAnswered = false;  // the watcher answered within the time allowed
    bool watcherSays = false;      // its IsStatusNotifierHostRegistered
    // The watcher is kded5's, which keeps answering true after its hosts went.
    bool watcherOutlivesHosts = false;
    QStringList hosts;       // the hosts' bus names (org.kde.StatusNotifierHost-PID ...)
    int hostsAnswering = 0;  // of those, the ones that answered a ping in time
};

// Whether a host draws the items. A watcher may outlive its hosts and still say
// that one is registered (kded5 after plasmashell): once the hosts are known
// by their bus names, only the names count. A watcher or host that does not
// answer (a stopped panel) draws nothing.
bool HostDrawsItems(const HostSurvey& survey, bool namesOnly);

// Watches for trays that come and go: the watcher's bus name, the hosts' bus
// names and the watcher's host signals at once, the XEmbed selection every
// second (X11 only). changed() follows every change. Nothing is asked before
// the first Offer(): the window shows first and adds its icon after, so the
// bus's round trips (and a silent host's wait) come after the window is up.
class TrayHosts : public QObject {
    Q_OBJECT

  public:
    static constexpr int kXEmbedPollMs = 1000;
    // A watcher or host that takes longer to answer is passed over: at start,
    // while the window waits...
    static constexpr int kAnswerMs = 1000;
    // ...and later, from the event loop, where a panel that is just starting
    // may be slow...
    static constexpr int kLateAnswerMs = 3000;
    // ...and asked again this much later, in case it was only slow or is resumed.
    static constexpr int kAskAgainMs = 2000;

    explicit TrayHosts(QDBusConnection bus);

    // The first call looks at the trays, waiting as long as the look allows.
    TrayOffer Offer();
    QDBusConnection Bus() const { return m_bus; }

  signals:
    void changed();
    // Another process took over the watcher's name: it knows none of the items.
    void watcherReplaced();

  private slots:
    void HostSignal();
    void NameChanged(const QString& name);

  private:
    class Look;

    // The first look and the watching from then on.
    void Begin();
    // Asks the watcher and the hosts, waiting at most kAnswerMs for each round.
    void LookNow();
    // The same without waiting: the answer comes from the event loop.
    void LookLater();
    void Judge(const HostSurvey& survey);
    void Update(TrayOffer now);

    QDBusConnection m_bus;
    bool m_begun = false;
    bool m_watcherUp = false;
    bool m_hostUp = false;
    // The watcher in place has had hosts with bus names: its own word about
    // hosts no longer counts.
    bool m_namesOnly = false;
    QDBusServiceWatcher m_watcher;
    Look* m_look = nullptr;  // the look under way, one at a time
    bool m_lookAgain = false;
    bool m_toldSilent = false;
    QTimer m_askAgain;
    QTimer m_poll;
    TrayOffer m_offer;
};

}  // namespace qm::qt
