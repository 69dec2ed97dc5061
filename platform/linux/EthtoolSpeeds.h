#pragma once

#include <libmnl/libmnl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct nlmsghdr;

// Every link's speed in one answer: the kernel's ethtool generic-netlink
// family dumps the link modes of all links of our namespace, where the
// ioctl asks one link at a time (each taking the kernel's rtnl lock).
namespace qm::lnx::detail {

// A link's speed as the dump gives it: Mb/s, or SPEED_UNKNOWN.
struct DumpedSpeed {
    std::uint32_t index = 0;
    std::uint32_t mbps = 0;
};

// The family's number from a CTRL_CMD_GETFAMILY answer; false when it has none.
bool ParseFamilyId(const nlmsghdr* nlh, std::uint16_t& id);
// One link of a link-modes answer; false when it names no link or no speed.
bool ParseLinkModes(const nlmsghdr* nlh, DumpedSpeed& out);

class EthtoolSpeeds {
  public:
    explicit EthtoolSpeeds(std::string family) : m_familyName(std::move(family)) {}
    ~EthtoolSpeeds();
    EthtoolSpeeds(const EthtoolSpeeds&) = delete;
    EthtoolSpeeds& operator=(const EthtoolSpeeds&) = delete;

    // The speeds of the links the kernel listed, in the order it listed them.
    // False without a whole answer: a kernel without the family (asked once,
    // then never again), or a failed dump (out keeps what came before it). A
    // dump that links changed under is asked again a few times, then taken
    // as it is: links it passed over are missing from out.
    bool Dump(std::vector<DumpedSpeed>& out);
    // The kernel has no such family: every speed is an ioctl of its own.
    bool Absent() const { return m_absent; }

  private:
    bool Open();
    void Close();

    std::string m_familyName;
    mnl_socket* m_socket = nullptr;
    std::uint16_t m_family = 0;
    bool m_absent = false;
    std::uint32_t m_seq = 0;
    std::vector<std::uint8_t> m_buf = std::vector<std::uint8_t>(64 * 1024);
};

}  // namespace qm::lnx::detail
