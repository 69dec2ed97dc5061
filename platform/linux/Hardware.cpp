/*
 * Finds out what a link's own messages leave open: whether it is wireless, its vendor and model,
 * and its speed. LookUpHardware goes from sysfs to the udev database and then to the hardware
 * database, and returns what it has so far when a step cannot go on. AskSpeedMbps works apart from
 * it and asks the driver by ioctl, first with the link-settings command and then with the older
 * one.
 */
#include "Hardware.h"

#include <libudev.h>
#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace qm::lnx::detail {

namespace {

// A missing or unreadable ifindex counts as not ours. If sysfs shows another namespace whose eth0
// has index 2 while our eth0 has index 7, the lookup ends there.
bool SysfsIsOurs(const LinkInfo& link) {
    std::ifstream in("/sys/class/net/" + link.name + "/ifindex");
    std::uint32_t index = 0;
    return static_cast<bool>(in >> index) && index == link.index;
}

// Either part may be null or empty; the space appears only between two that are there.
std::string Join(const char* vendor, const char* model) {
    std::string s = vendor ? vendor : "";
    if (model && *model) {
        if (!s.empty()) s += ' ';
        s += model;
    }
    return s;
}

std::string FromHwdb(udev* context, udev_device* dev) {
    udev_hwdb* hwdb = udev_hwdb_new(context);
    if (hwdb == nullptr) return {};
    std::string found;
    // Climbs from the nearest parent until one yields a name. The parents belong to dev and are
    // released with it, so none is unreferenced here.
    for (udev_device* d = udev_device_get_parent(dev); d && found.empty();
         d = udev_device_get_parent(d)) {
        const char* modalias = udev_device_get_sysattr_value(d, "modalias");
        if (modalias == nullptr) continue;
        const char* vendor = nullptr;
        const char* model = nullptr;
        udev_list_entry* e = udev_hwdb_get_properties_list_entry(hwdb, modalias, 0);
        for (; e; e = udev_list_entry_get_next(e)) {
            const std::string_view key = udev_list_entry_get_name(e);
            if (key == "ID_VENDOR_FROM_DATABASE") vendor = udev_list_entry_get_value(e);
            if (key == "ID_MODEL_FROM_DATABASE") model = udev_list_entry_get_value(e);
        }
        // Copies the strings while hwdb, which owns them, is still alive.
        found = Join(vendor, model);
    }
    udev_hwdb_unref(hwdb);
    return found;
}

}  // namespace

Hardware LookUpHardware(udev* context, const LinkInfo& link) {
    Hardware hw;
    // Virtual links say what they are through their kind; only hardware has more.
    if (!link.kind.empty() || link.arphrd == ARPHRD_LOOPBACK || link.name.empty() ||
        link.name.find('/') != std::string::npos || !SysfsIsOurs(link))
        return hw;
    // Taking an error code keeps exists from throwing; a failed check counts as not there.
    std::error_code ec;
    const std::filesystem::path dir = "/sys/class/net/" + link.name;
    hw.wireless = link.arphrd == ARPHRD_ETHER && (std::filesystem::exists(dir / "wireless", ec) ||
                                                  std::filesystem::exists(dir / "phy80211", ec));
    if (context == nullptr) return hw;
    udev_device* dev = udev_device_new_from_subsystem_sysname(context, "net", link.name.c_str());
    if (dev == nullptr) return hw;
    hw.name = Join(udev_device_get_property_value(dev, "ID_VENDOR_FROM_DATABASE"),
                   udev_device_get_property_value(dev, "ID_MODEL_FROM_DATABASE"));
    // Without udevd's database, ask the hardware database by the parent's modalias.
    if (hw.name.empty()) hw.name = FromHwdb(context, dev);
    udev_device_unref(dev);
    return hw;
}

std::uint32_t AskSpeedMbps(int fd, const std::string& name) {
    // ifr_name holds 16 bytes with its NUL, so at most 15 characters fit. The copy below brings no
    // NUL of its own and relies on the zeroed ifr.
    if (fd < 0 || name.empty() || name.size() >= IFNAMSIZ) return 0;
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, name.data(), name.size());

    // The link-settings call first states how many mask words it wants; that
    // is the kernel's, the same for every link, so one link's answer serves all.
    static std::atomic<int> knownWords{0};
    // Room for the largest answer: the word count is a signed byte, so up to 127 words for each of
    // three masks, 3 * 127 * 4 = 1524 bytes behind the struct.
    alignas(ethtool_link_settings)
        std::uint8_t storage[sizeof(ethtool_link_settings) + 3 * 127 * sizeof(std::uint32_t)]{};
    auto* req = reinterpret_cast<ethtool_link_settings*>(storage);
    ifr.ifr_data = reinterpret_cast<char*>(storage);
    // Relaxed order is enough, as no other data hangs on the number; a thread that still sees 0
    // just makes one more call.
    int nwords = knownWords.load(std::memory_order_relaxed);
    // With nwords 0 the kernel refuses by answering its count negated, say -3. That 3 is stored
    // and sent in the second attempt, which then gets the speed; later calls succeed at the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::memset(storage, 0, sizeof storage);
        req->cmd = ETHTOOL_GLINKSETTINGS;
        req->link_mode_masks_nwords = static_cast<std::int8_t>(nwords);
        if (ioctl(fd, SIOCETHTOOL, &ifr) != 0) break;
        // An unknown speed leaves here as 0xFFFFFFFF, which SpeedBps turns into 0.
        if (nwords > 0 && req->link_mode_masks_nwords > 0) return req->speed;
        if (req->link_mode_masks_nwords >= 0) break;
        nwords = -req->link_mode_masks_nwords;
        knownWords.store(nwords, std::memory_order_relaxed);
    }

    ethtool_cmd cmd{};
    cmd.cmd = ETHTOOL_GSET;
    ifr.ifr_data = reinterpret_cast<char*>(&cmd);
    // The older struct splits the speed into two 16-bit halves, which ethtool_cmd_speed joins:
    // 100000 is 1 * 65536 + 34464.
    if (ioctl(fd, SIOCETHTOOL, &ifr) == 0) return ethtool_cmd_speed(&cmd);
    return 0;
}

}  // namespace qm::lnx::detail
