// The table's first read, begun ahead on a thread of its own: the window's
// calls still get the source's own answers, one at a time, after that read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FirstReadAhead.h"

namespace {

using qm::app::FirstReadAhead;

// A source that answers from a script, holds its first call until released,
// and notes who called it and whether a call came while another was inside.
class ScriptedSource final : public qm::IIfTableSource {
  public:
    struct Answer {
        std::uint32_t code;
        std::uint32_t size;
    };
    struct Call {
        std::thread::id thread;
        bool sizeQuery;
    };

    explicit ScriptedSource(std::vector<Answer> script) : m_script(std::move(script)) {}

    std::uint32_t GetIfTable(std::uint8_t* table, std::uint32_t* size, std::uint32_t) override {
        if (m_inside.fetch_add(1) != 0) m_overlapped = true;
        std::unique_lock lock(m_mutex);
        m_calls.push_back({std::this_thread::get_id(), table == nullptr});
        const Answer answer = m_script.at(m_calls.size() - 1);
        m_changed.notify_all();
        if (m_calls.size() == 1) m_changed.wait(lock, [this] { return m_released; });
        lock.unlock();
        *size = answer.size;
        m_inside.fetch_sub(1);
        return answer.code;
    }
    double BootTime() const override { return 1234.5; }

    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits (bounded only against a hang) until the source has had n calls.
    bool WaitForCalls(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_calls.size() >= n; });
    }
    std::vector<Call> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool Overlapped() const { return m_overlapped; }

  private:
    std::vector<Answer> m_script;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    bool m_released = false;
    std::atomic<int> m_inside{0};
    std::atomic<bool> m_overlapped{false};
};

TEST(FirstReadAhead, ReadsAtOnceOnItsOwnThreadAndTheWindowsCallsGetTheSourcesNextAnswers) {
    struct Case {
        const char* name;
        ScriptedSource::Answer ahead, sized, filled;
    };
    // 122: the size query's answer; 0: filled; 50: no table; 31: a failed read.
    const Case cases[] = {
        {"a table", {122, 300}, {122, 300}, {0, 300}},
        {"a table that grew after the read ahead", {122, 300}, {122, 500}, {0, 500}},
        {"a read ahead that failed, then a table", {31, 0}, {122, 300}, {0, 300}},
        {"no table at all", {50, 0}, {50, 0}, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<ScriptedSource>(
            std::vector<ScriptedSource::Answer>{c.ahead, c.sized, c.filled});
        FirstReadAhead reader(source);
        // Nobody has asked yet: the read is under way by itself.
        ASSERT_TRUE(source->WaitForCalls(1)) << "no read ahead";

        // The window's size query, made while the read ahead is held.
        std::atomic<bool> calling{false};
        std::uint32_t sized = 0, sizedCode = 0;
        std::thread window([&] {
            calling = true;
            sizedCode = reader.GetIfTable(nullptr, &sized, 0);
        });
        while (!calling) std::this_thread::yield();
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
        source->Release();
        window.join();
        // A buffer of its own even for no table: the second call is a fill.
        std::vector<std::uint8_t> table(std::max<std::uint32_t>(sized, 1));
        std::uint32_t filled = sized;
        const std::uint32_t filledCode = reader.GetIfTable(table.data(), &filled, 0);

        EXPECT_EQ(sizedCode, c.sized.code);
        EXPECT_EQ(sized, c.sized.size);
        EXPECT_EQ(filledCode, c.filled.code);
        EXPECT_EQ(filled, c.filled.size);
        EXPECT_FALSE(source->Overlapped()) << "the window's call ran beside the read ahead";
        const auto calls = source->Calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_TRUE(calls[0].sizeQuery);
        EXPECT_NE(calls[0].thread, std::this_thread::get_id());
        EXPECT_NE(calls[0].thread, calls[1].thread);
        EXPECT_TRUE(calls[1].sizeQuery);
        EXPECT_FALSE(calls[2].sizeQuery);
        EXPECT_EQ(reader.BootTime(), 1234.5);
    }
}

TEST(FirstReadAhead, AReaderNobodyAskedEndsAfterItsReadAhead) {
    auto source = std::make_shared<ScriptedSource>(std::vector<ScriptedSource::Answer>{{122, 1}});
    {
        FirstReadAhead reader(source);
        ASSERT_TRUE(source->WaitForCalls(1));
        source->Release();
    }
    // The thread is joined: the source has no other holder now.
    EXPECT_EQ(source.use_count(), 1);
    EXPECT_EQ(source->Calls().size(), 1u);
}

}  // namespace
