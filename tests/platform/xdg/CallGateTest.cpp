// Which calls of a D-Bus peer the tray icon answers: each peer's rates of
// clicks and reads, and the proof that a much-answered peer reads its answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CallGate.h"

namespace {

using qm::qt::CallGate;
using K = CallGate::Kind;
using V = CallGate::Verdict;

// n calls of one kind from one peer at one moment; the verdicts in order.
std::vector<V> Calls(CallGate& gate, const std::string& peer, K kind, int n, std::int64_t at) {
    std::vector<V> out;
    for (int i = 0; i < n; ++i) out.push_back(gate.Admit(peer, kind, at).verdict);
    return out;
}

int Count(const std::vector<V>& verdicts, V v) {
    int n = 0;
    for (V x : verdicts) n += x == v;
    return n;
}

TEST(CallGate, ClicksAndReadsPassAtTheirOwnRateAndTheRestIsRefused) {
    struct Case {
        const char* what;
        K kind;
        CallGate::Rate rate;
    };
    const Case cases[] = {{"clicks", K::Click, CallGate::kClicks},
                          {"reads", K::Read, CallGate::kReads}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallGate gate;
        // A peer that reads its answers proves it now and then.
        auto proven = [&] { gate.Proof(":1.7", true); };
        std::vector<V> burst = Calls(gate, ":1.7", c.kind, c.rate.burst + 5, 1000);
        proven();
        EXPECT_EQ(Count(burst, V::Answer), c.rate.burst);
        EXPECT_EQ(Count(burst, V::Refuse), 5);
        // A second later, a second's worth more.
        std::vector<V> later = Calls(gate, ":1.7", c.kind, c.rate.perSecond + 3, 2000);
        proven();
        EXPECT_EQ(Count(later, V::Answer), c.rate.perSecond);
        EXPECT_EQ(Count(later, V::Refuse), 3);
        // The other kind has a bucket of its own.
        const K other = c.kind == K::Click ? K::Read : K::Click;
        EXPECT_EQ(gate.Admit(":1.7", other, 2000).verdict, V::Answer);
        // Another peer has its own rates.
        EXPECT_EQ(gate.Admit(":1.8", c.kind, 2000).verdict, V::Answer);
    }
}

TEST(CallGate, APeerThatNeverProvesItReadsGetsNoMoreAnswersAndOthersStillDo) {
    CallGate gate;
    std::int64_t at = 0;
    int asked = 0, answered = 0, dropped = 0;
    // Reads at a host's rate, so that the rate refuses none of them.
    for (int i = 0; i < 400; ++i, at += 40) {
        const CallGate::Decision d = gate.Admit(":1.9", K::Read, at);
        asked += d.askProof;
        answered += d.verdict == V::Answer;
        dropped += d.verdict == V::Drop;
        if (i == CallGate::kProofAfter - 1) {
            EXPECT_TRUE(d.askProof) << "no Ping after 32 answers";
        }
    }
    EXPECT_EQ(answered, CallGate::kMostUnproven);
    EXPECT_EQ(dropped, 400 - CallGate::kMostUnproven);
    EXPECT_EQ(asked, 1) << "a second Ping before the first was answered";
    EXPECT_EQ(gate.Admit(":1.10", K::Read, at).verdict, V::Answer) << "another peer shut out";

    // No answer to the Ping (its timeout): asked again, still nothing answered.
    gate.Proof(":1.9", false);
    const CallGate::Decision again = gate.Admit(":1.9", K::Read, at);
    EXPECT_EQ(again.verdict, V::Drop);
    EXPECT_TRUE(again.askProof);
    // The answer comes: the peer read what came before the Ping, and is answered again.
    gate.Proof(":1.9", true);
    EXPECT_EQ(gate.Admit(":1.9", K::Read, at + 40).verdict, V::Answer);
}

TEST(CallGate, APeerThatAnswersItsPingsIsAnsweredForEver) {
    CallGate gate;
    std::int64_t at = 0;
    for (int i = 0; i < 2000; ++i, at += 40) {
        const CallGate::Decision d = gate.Admit(":1.11", K::Read, at);
        ASSERT_EQ(d.verdict, V::Answer) << "call " << i;
        if (d.askProof) gate.Proof(":1.11", true);
    }
}

TEST(CallGate, RemembersABoundedNumberOfPeers) {
    CallGate gate;
    for (std::size_t i = 0; i < CallGate::kMostPeers * 3; ++i)
        gate.Admit(":1." + std::to_string(100 + i), K::Read, 0);
    EXPECT_EQ(gate.Peers(), CallGate::kMostPeers);
}

}  // namespace
