#pragma once

#include <cstdint>
#include <string>

#include "LinkRows.h"

struct udev;

// Facts about a link that the kernel does not put in its link messages:
// sysfs, the udev hardware database and ethtool. Asked when a link appears
// or changes, never per read.
namespace qm::lnx::detail {

struct Hardware {
    bool wireless = false;
    std::string name;  // vendor and model from the hardware database
};

// sysfs shows the namespace it was mounted in, which need not be ours: facts
// are taken only when the sysfs entry of that name has our link's index.
Hardware LookUpHardware(udev* context, const LinkInfo& link);

// Mb/s from SIOCETHTOOL on fd (any socket of our namespace); 0 when unknown.
std::uint32_t AskSpeedMbps(int fd, const std::string& name);

}  // namespace qm::lnx::detail
