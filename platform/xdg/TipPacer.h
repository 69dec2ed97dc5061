#pragma once

#include <cstdint>
#include <functional>

namespace qm::qt {

// Where a paced item reads the time and waits for the end of a hold: the
// steady clock and a timer in the program; tests move a clock of their own.
class PacerClock {
  public:
    virtual ~PacerClock() = default;
    virtual std::int64_t NowMs() const = 0;
    // Calls due once, waitMs from now; a call still waiting is replaced.
    virtual void CallAfter(std::int64_t waitMs, std::function<void()> due) = 0;
};

// Tray hosts that restart their tooltip on every change of the tip never show
// it while the tip changes several times a second. The pacer lets at most one
// change a period through: the first at once, the others held to the end of
// the period, and the latest one always goes out. Times in milliseconds.
class TipPacer {
  public:
    enum class Step { SendNow, HoldThenFlush, AlreadyHeld };
    struct Decision {
        Step step;
        std::int64_t waitMs;  // for HoldThenFlush: when to call Flush
    };

    explicit TipPacer(std::int64_t periodMs) : m_periodMs(periodMs) {}

    // The tip changed at nowMs.
    Decision Changed(std::int64_t nowMs) {
        if (m_held) return {Step::AlreadyHeld, 0};
        if (!m_sent || nowMs - m_lastSentMs >= m_periodMs) {
            Sent(nowMs);
            return {Step::SendNow, 0};
        }
        m_held = true;
        return {Step::HoldThenFlush, m_lastSentMs + m_periodMs - nowMs};
    }

    // The hold has ended at nowMs: true when the latest tip goes out now.
    bool Flush(std::int64_t nowMs) {
        if (!m_held) return false;
        m_held = false;
        Sent(nowMs);
        return true;
    }

  private:
    void Sent(std::int64_t nowMs) {
        m_sent = true;
        m_lastSentMs = nowMs;
    }

    std::int64_t m_periodMs;
    bool m_sent = false;
    bool m_held = false;
    std::int64_t m_lastSentMs = 0;
};

}  // namespace qm::qt
