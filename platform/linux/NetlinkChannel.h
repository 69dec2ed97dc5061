#pragma once

#include <libmnl/libmnl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The source's two rtnetlink sockets: one for requests and their answers,
// one for the kernel's link notifications.
namespace qm::lnx::detail {

// Sends nlh (numbered seq) on s and runs cb over the answer, read into buf,
// until it ends. interrupted tells whether the answer was a dump that the
// kernel's tables changed under (NLM_F_DUMP_INTR): libmnl would stop at such
// a message, so the answer is read to its end instead and the caller decides
// what to trust. False on failure, with errno set.
bool Exchange(mnl_socket* s, std::vector<std::uint8_t>& buf, std::uint32_t seq, nlmsghdr* nlh,
              mnl_cb_t cb, void* data, bool& interrupted);

class NetlinkChannel {
  public:
    NetlinkChannel() = default;
    ~NetlinkChannel();
    NetlinkChannel(const NetlinkChannel&) = delete;
    NetlinkChannel& operator=(const NetlinkChannel&) = delete;

    // Opens what is not open yet; true when both sockets are. eventBufferBytes
    // is the notification socket's receive buffer, 0 for a roomy default.
    // eventsRenewed is set when a notification socket was made: whatever was
    // learnt before may have missed notifications.
    bool Open(int eventBufferBytes, bool& eventsRenewed);
    bool QueryOpen() const { return m_query != nullptr; }

    // Runs the queued link notifications through cb. A lost one (ENOBUFS) or
    // a batch cb cannot take sets lost; while lost is set, what is queued is
    // skipped, for a full dump follows. A socket that reports nothing but
    // overflows is closed, and the next Open makes a new one.
    void Drain(bool& lost, mnl_cb_t cb, void* data);

    // A link request in the channel's buffer: one link, or all of them for
    // index 0; without counters.
    nlmsghdr* LinkRequest(std::uint32_t index);
    // A dump of every link's 64-bit counters, in the channel's buffer.
    nlmsghdr* StatsRequest();

    // Sends a request on the query socket and runs cb over the answer. On any
    // failure the socket is replaced, so no stale answer can meet the next request.
    bool Request(nlmsghdr* nlh, mnl_cb_t cb, void* data);
    // The last request's answer was a dump that links changed under
    // (NLM_F_DUMP_INTR): it may have passed over some of them.
    bool Interrupted() const { return m_interrupted; }

  private:
    bool Fail();

    mnl_socket* m_query = nullptr;
    mnl_socket* m_events = nullptr;
    std::vector<std::uint8_t> m_buf = std::vector<std::uint8_t>(64 * 1024);
    std::uint32_t m_seq = 0;
    bool m_interrupted = false;
};

}  // namespace qm::lnx::detail
