#pragma once

#include <atomic>
#include <memory>

#include <QObject>

class QThread;

namespace qm::qt {

// Qt's own tray icon asks the session bus, once per run and when the first
// icon is made, whether its icons go to a StatusNotifierItem host (which then
// draws their menu) or to an XEmbed tray. The question waits for the watcher,
// 25 s for one that is stopped, so it is asked on a thread of its own before
// the first icon is made, and the icon waits for the answer instead of the
// window.
class QtTrayChoice : public QObject {
    Q_OBJECT

  public:
    static QtTrayChoice& Instance();
    ~QtTrayChoice() override;

    // Whether Qt has chosen; asks it first if nobody has.
    bool Known();
    // Qt's icons go to a StatusNotifierItem host; meaningful once Known().
    bool ViaBus() const { return m_viaBus; }
    // Qt has chosen, and chosen the bus; asks nothing.
    bool KnownViaBus() const { return m_known && m_viaBus; }

  signals:
    // Qt has chosen (delivered on the GUI thread).
    void known();

  private:
    QtTrayChoice() = default;

    std::unique_ptr<QThread> m_asking;
    std::atomic<bool> m_known{false};
    std::atomic<bool> m_viaBus{false};
};

}  // namespace qm::qt
