#include "CIpHelper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "IfTableLayout.h"

namespace qm {

using namespace iftable;

std::shared_ptr<CInterfaces> CIpHelper::Interfaces() {
    m_interfaces.reset();
    m_interfaces = std::make_shared<CInterfaces>();
    FillInterfaces();
    return m_interfaces;
}

namespace {

const char16_t kHexDigits[] = u"0123456789ABCDEF";

std::u16string RowName(const std::uint8_t* row) {
    // Units first, then the text: a text of 256 NULs filled afterwards would
    // write every row's name twice.
    char16_t units[kNameUnits];
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(units, row + kNameOffset, sizeof units);
    } else {
        for (std::size_t i = 0; i < kNameUnits; ++i)
            units[i] =
                static_cast<char16_t>(row[kNameOffset + 2 * i] | row[kNameOffset + 2 * i + 1] << 8);
    }
    return std::u16string(units, kNameUnits);
}

}  // namespace

void CIpHelper::FillInterfaces() {
    m_BytesReceived = 0;
    m_BytesSent = 0;
    IIfTableSource& source = *m_seams.source;

    std::uint32_t size = 0;
    if (source.GetIfTable(nullptr, &size, 0) == kErrorNotSupported) {
        // Once per run: a refresh five times a second must not stack message boxes.
        if (!m_notSupportedShown) {
            m_notSupportedShown = true;
            m_seams.messageBox->MsgBox(kNotSupportedMessage, kAppTitle);
        }
        return;
    }

    // The buffer is kept between reads: a fresh one of a large table costs
    // page faults and zeroing on every tick.
    if (size > m_buffer.size() || size < m_buffer.size() / 4)
        m_buffer = std::vector<std::uint8_t>(size);
    std::uint32_t filled = size;
    if (source.GetIfTable(size > 0 ? m_buffer.data() : nullptr, &filled, 0) != kNoError) return;
    // Trust neither count: read only rows that lie wholly inside what was asked for.
    const std::size_t length = std::min<std::size_t>(filled, size);
    if (length < kRowsOffset) return;
    const std::uint8_t* image = m_buffer.data();
    const std::size_t fit = (length - kRowsOffset) / kRowSize;
    const std::size_t rows = std::min<std::size_t>(ReadU32(image + kNumEntriesOffset), fit);
    m_interfaces->Reserve(rows);

    // Two clocks read one after the other put the moment a few microseconds
    // apart on every read, which would change every LastChange; the kept one
    // moves only when the wall clock has been set.
    const double observed = source.BootTime();
    if (!m_bootTime || !(std::fabs(observed - *m_bootTime) <= kBootTimeSlack))
        m_bootTime = observed;
    const double bootTime = *m_bootTime;
    // Most rows share their up-time value (0: before the source saw them).
    std::uint32_t lastUptime = 0;
    OleDate lastDate = OleDateFromUnixLocal(bootTime);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint8_t* row = image + kRowsOffset + i * kRowSize;
        auto field = [row](std::size_t offset) { return ReadU32(row + offset); };
        auto objInterface = std::make_shared<CInterface>();

        // Only the valid bytes: in a multi-byte code page the characters of
        // the whole field would not line up with the byte count.
        const std::size_t descrLen = std::min<std::size_t>(field(kDescrLenOffset), kDescrSize);
        objInterface->InterfaceDescription(m_seams.decoder->Decode({row + kDescrOffset, descrLen}));

        const std::size_t addrLen = std::min<std::size_t>(field(kPhysAddrLenOffset), kPhysAddrSize);
        if (addrLen > 0) {
            std::u16string address;
            address.reserve(addrLen * 3);
            for (std::size_t b = 0; b < addrLen; ++b) {
                const std::uint8_t byte = row[kPhysAddrOffset + b];
                address += kHexDigits[byte >> 4];
                address += kHexDigits[byte & 0xF];
                address += u'-';
            }
            address.pop_back();
            objInterface->AdapterAddress(std::move(address));
        }

        objInterface->AdminStatus(field(kAdminStatusOffset));
        objInterface->InterfaceIndex(field(kIndexOffset));
        objInterface->DiscardedIncomingPackets(field(kInDiscardsOffset));
        objInterface->IncomingErrors(field(kInErrorsOffset));
        objInterface->NonunicastPacketsReceived(field(kInNUcastPktsOffset));
        objInterface->OctetsReceived(field(kInOctetsOffset));
        objInterface->UnicastPacketsReceived(field(kInUcastPktsOffset));
        objInterface->UnknownProtocolPackets(field(kInUnknownProtosOffset));
        // Up-time in hundredths of a second, made the real moment it stands for.
        if (field(kLastChangeOffset) != lastUptime) {
            lastUptime = field(kLastChangeOffset);
            lastDate = OleDateFromUnixLocal(bootTime + lastUptime / 100.0);
        }
        objInterface->LastChange(lastDate);
        objInterface->MaximumTransmissionUnit(field(kMtuOffset));
        objInterface->OperationalStatus(field(kOperStatusOffset));
        objInterface->DiscardedOutgoingPackets(field(kOutDiscardsOffset));
        objInterface->OutgoingErrors(field(kOutErrorsOffset));
        objInterface->NonunicastPacketsSent(field(kOutNUcastPktsOffset));
        objInterface->OctetsSent(field(kOutOctetsOffset));
        objInterface->OutputQueueLength(field(kOutQLenOffset));
        objInterface->UnicastPacketsSent(field(kOutUcastPktsOffset));
        objInterface->Speed(field(kSpeedOffset));
        objInterface->InterfaceType(field(kTypeOffset));
        objInterface->InterfaceName(RowName(row));

        m_BytesReceived += field(kInOctetsOffset);
        m_BytesSent += field(kOutOctetsOffset);
        m_interfaces->Add(objInterface);
    }
}

}  // namespace qm
