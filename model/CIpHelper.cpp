#include "CIpHelper.h"

#include <algorithm>
#include <vector>

#include "IfTableRow.h"

namespace qm {

using namespace iftable;

std::shared_ptr<CInterfaces> CIpHelper::Interfaces() {
    // A collection that nobody else holds any more is filled again instead of
    // made anew: nobody can tell, and five reads a second of a large table
    // then allocate nothing. One still held is left alone.
    std::shared_ptr<CInterfaces> held = std::move(m_interfaces);
    if (!held || held.use_count() != 1) {
        held.reset();
        held = std::make_shared<CInterfaces>();
    }
    m_interfaces = std::move(held);
    m_lastReadFailed = !FillInterfaces();
    m_firstRead = false;
    return m_interfaces;
}

namespace {

const char16_t kHexDigits[] = u"0123456789ABCDEF";

}  // namespace

const std::shared_ptr<const std::u16string>& CIpHelper::Description(
    std::size_t place, std::span<const std::uint8_t> bytes) {
    // Descriptions hardly ever change: each place keeps its last bytes and
    // their text, and decodes only when the bytes differ.
    if (place >= m_descriptions.size()) m_descriptions.resize(place + 1);
    DecodedText& kept = m_descriptions[place];
    if (!kept.decoded ||
        !std::equal(bytes.begin(), bytes.end(), kept.bytes.begin(), kept.bytes.end())) {
        kept.decoded = false;
        m_listChanged = true;
        kept.text = std::make_shared<const std::u16string>(m_seams.decoder->Decode(bytes));
        kept.bytes.assign(bytes.begin(), bytes.end());
        kept.decoded = true;
    }
    return kept.text;
}

bool CIpHelper::FillInterfaces() {
    m_BytesReceived = 0;
    m_BytesSent = 0;
    // Empty until the image is in: a read that ends early leaves no rows.
    TableImage& table = m_interfaces->Refill();
    IIfTableSource& source = *m_seams.source;

    std::uint32_t size = 0;
    const std::uint32_t sized = source.GetIfTable(nullptr, &size, 0);
    if (sized == kErrorNotSupported) {
        // Only when the very first read finds no table: later a refusal is
        // passing, and a modal box five times a second would stop the window.
        if (m_firstRead) m_seams.messageBox->MsgBox(kNotSupportedMessage, kAppTitle);
        return false;
    }
    // Any other refusal: there is no size to fill.
    if (sized != kErrorInsufficientBuffer && sized != kNoError) return false;

    // The collection's buffer is kept between reads: a fresh one of a large
    // table costs page faults and zeroing on every tick.
    std::vector<std::uint8_t>& buffer = table.bytes;
    if (size > buffer.size() || size < buffer.size() / 4) buffer = std::vector<std::uint8_t>(size);
    std::uint32_t filled = size;
    if (source.GetIfTable(size > 0 ? buffer.data() : nullptr, &filled, 0) != kNoError) return false;
    // Trust neither count: read only rows that lie wholly inside what was asked for.
    const std::size_t length = std::min<std::size_t>(filled, size);
    if (length < kRowsOffset) return false;
    const std::uint8_t* image = buffer.data();
    const std::size_t rows = RowsIn(image, length);
    // Rows announced but not there: the table changed under the fill.
    const bool whole = rows == ReadU32(image + kNumEntriesOffset);

    // Two clocks read one after the other put the moment a few microseconds
    // apart on every read, which would change every LastChange; the kept one
    // moves only when the wall clock has been set.
    const double observed = source.BootTime();
    if (!m_bootTime || BootTimeMoved(*m_bootTime, observed)) m_bootTime = observed;

    // The totals and the descriptions from the image itself: a record is made
    // only of a row that someone asks for.
    table.descriptions.resize(rows);
    // A read that ended part way here leaves indexes and texts that no
    // number stands for.
    m_listChanged = m_listUnsure || rows != m_indexes.size();
    m_listUnsure = true;
    m_indexes.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint8_t* row = RowAt(image, i);
        const std::uint32_t index = ReadU32(row + kIndexOffset);
        if (m_indexes[i] != index) m_listChanged = true;
        m_indexes[i] = index;
        // Only the valid bytes: in a multi-byte code page the characters of
        // the whole field would not line up with the byte count.
        const std::size_t descrLen =
            std::min<std::size_t>(ReadU32(row + kDescrLenOffset), kDescrSize);
        const std::shared_ptr<const std::u16string>& description =
            Description(i, {row + kDescrOffset, descrLen});
        if (table.descriptions[i] != description) table.descriptions[i] = description;
        m_BytesReceived += ReadU32(row + kInOctetsOffset);
        m_BytesSent += ReadU32(row + kOutOctetsOffset);
    }
    m_listUnsure = false;
    if (m_listChanged || m_list == 0) ++m_list;
    table.rows = rows;
    table.list = m_list;
    table.bootTime = *m_bootTime;
    table.fill = &FillRecord;
    m_interfaces->Filled();
    return whole;
}

void CIpHelper::FillRecord(const TableImage& table, std::size_t i, CInterface& record) {
    // A row of its own per call: few rows of a reading become records.
    Row row;
    ReadRow(RowAt(table.bytes.data(), i), row);
    // The record at the same place last time, most likely of the same
    // interface: its texts then need no writing at all.
    const std::u16string& description = *table.descriptions[i];
    if (record.InterfaceDescription() != description) record.InterfaceDescription(description);

    // The address in one go; a new record's empty text when there is none.
    const std::size_t addrLen = std::min<std::size_t>(row.physAddrLen, kPhysAddrSize);
    char16_t address[kPhysAddrSize * 3];
    for (std::size_t b = 0; b < addrLen; ++b) {
        const std::uint8_t byte = row.physAddr[b];
        address[3 * b] = kHexDigits[byte >> 4];
        address[3 * b + 1] = kHexDigits[byte & 0xF];
        address[3 * b + 2] = u'-';
    }
    const std::u16string_view addressText(address, addrLen > 0 ? addrLen * 3 - 1 : 0);
    if (record.AdapterAddress() != addressText) record.AdapterAddress(addressText);

    // The numbers as the row holds them.
    ForEachRowNumber([&](auto member, auto set) { (record.*set())(row.*member()); });
    // Up-time in hundredths of a second, made the real moment it stands for.
    record.LastChange(OleDateFromUnixLocal(table.bootTime + row.lastChange / 100.0));
    if (record.InterfaceName() != row.name) record.InterfaceName(std::u16string_view(row.name));
}

}  // namespace qm
