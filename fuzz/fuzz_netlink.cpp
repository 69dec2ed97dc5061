// rtnetlink answers and notifications as the kernel (or anyone who can send
// on the socket) may write them: the link and counter messages are taken
// apart and made rows as the Linux source does, inside the buffer, and the
// rows always fit the table's fields.
#include <libmnl/libmnl.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "IfTableLayout.h"
#include "IfTableRow.h"
#include "LinkRows.h"
#include "LocaleText.h"

namespace {

using namespace qm::lnx::detail;
using qm::posix::detail::EncodeForLocale;
using namespace qm::iftable;

void CheckRow(const Row& row) {
    if (row.name.size() >= kNameUnits || row.physAddrLen > kPhysAddrSize ||
        row.descrLen > kDescrSize)
        __builtin_trap();
    // What the row's writer puts in the image, its reader gives back.
    std::uint8_t bytes[kRowSize];
    WriteRow(row, bytes);
    const Row back = ReadRow(bytes);
    if (back.name.substr(0, row.name.size()) != row.name || back.index != row.index ||
        back.descrLen != row.descrLen || back.descr != row.descr || back.physAddr != row.physAddr ||
        back.inOctets != row.inOctets)
        __builtin_trap();
}

int OnMessage(const nlmsghdr* nlh, void*) {
    Row row;
    if (nlh->nlmsg_type == RTM_NEWLINK || nlh->nlmsg_type == RTM_DELLINK) {
        LinkInfo info;
        if (!ParseLink(nlh, info)) return MNL_CB_OK;
        if (info.addressLen > info.address.size()) __builtin_trap();
        const bool wireless = info.wirelessEvent;
        StaticFields fields;
        fields.type = IfType(info, wireless);
        fields.operStatus = OperStatus(info.flags, info.operstate);
        fields.descr = EncodeForLocale(Description(info, wireless, ""), kDescrSize);
        if (fields.descr.size() > kDescrSize) __builtin_trap();
        FillStaticFields(row, info, fields);
        if (info.hasCounters) FillCounters(row, info.counters);
        CheckRow(row);
    } else if (nlh->nlmsg_type == RTM_NEWSTATS) {
        std::uint32_t index = 0;
        Counters counters;
        if (!ParseStats(nlh, index, counters)) return MNL_CB_OK;
        FillCounters(row, counters);
        CheckRow(row);
    }
    return MNL_CB_OK;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Descriptions go through the locale's code page, as in the program.
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A receive buffer is aligned for the headers; only the bytes received are
    // in it, so that reading beyond them is caught.
    std::vector<std::uint32_t> words((size + 3) / 4);
    std::memcpy(words.data(), data, size);
    auto* buf = reinterpret_cast<std::uint8_t*>(words.data());
    // As the source takes a datagram: whole messages only, then any answer,
    // with no sequence or port check, as for notifications.
    if (!WholeMessages(buf, size)) return 0;
    mnl_cb_run(buf, size, 0, 0, OnMessage, nullptr);
    return 0;
}
