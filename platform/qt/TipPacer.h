#pragma once

#include <cstdint>

namespace qm::qt {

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

    explicit TipPacer(std::int64_t periodMs) : periodMs_(periodMs) {}

    // The tip changed at nowMs.
    Decision Changed(std::int64_t nowMs) {
        if (held_) return {Step::AlreadyHeld, 0};
        if (!sent_ || nowMs - lastSentMs_ >= periodMs_) {
            Sent(nowMs);
            return {Step::SendNow, 0};
        }
        held_ = true;
        return {Step::HoldThenFlush, lastSentMs_ + periodMs_ - nowMs};
    }

    // The hold has ended at nowMs: true when the latest tip goes out now.
    bool Flush(std::int64_t nowMs) {
        if (!held_) return false;
        held_ = false;
        Sent(nowMs);
        return true;
    }

  private:
    void Sent(std::int64_t nowMs) {
        sent_ = true;
        lastSentMs_ = nowMs;
    }

    std::int64_t periodMs_;
    bool sent_ = false;
    bool held_ = false;
    std::int64_t lastSentMs_ = 0;
};

}  // namespace qm::qt
