#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BootTime.h"
#include "CInterfaces.h"
#include "IfTableRow.h"
#include "Seams.h"

namespace qm {

inline constexpr char16_t kNotSupportedMessage[] = u"IP Helper is not supported by this system.";
inline constexpr char16_t kAppTitle[] = u"Quillmere";

// Reads the whole interface table on every get of Interfaces; the records
// are made from its image when the collection is asked for them.
class CIpHelper {
  public:
    // Any part of seams left empty gets the model's own default.
    explicit CIpHelper(Seams seams) : m_seams(WithDefaults(std::move(seams))) {}

    std::shared_ptr<CInterfaces> Interfaces();
    void Interfaces(std::shared_ptr<CInterfaces> vData) { m_interfaces = std::move(vData); }
    std::uint32_t BytesReceived() const { return m_BytesReceived; }
    std::uint32_t BytesSent() const { return m_BytesSent; }
    // Whether the last get could not read the table: the source refused or
    // failed, or its image held fewer rows than it announced. That get's
    // collection is empty or partial and says nothing of the table; an empty
    // table read well is no failure.
    bool LastReadFailed() const { return m_lastReadFailed; }

  private:
    // False when the table could not be read whole.
    bool FillInterfaces();
    // Makes the record of one row of a reading's image.
    static void FillRecord(const TableImage& table, std::size_t i, CInterface& record);
    const std::shared_ptr<const std::u16string>& Description(std::size_t place,
                                                             std::span<const std::uint8_t> bytes);

    std::shared_ptr<CInterfaces> m_interfaces;
    std::uint32_t m_BytesReceived = 0;
    std::uint32_t m_BytesSent = 0;
    Seams m_seams;
    bool m_firstRead = true;
    bool m_lastReadFailed = false;
    // The moment up-time 0 stands for, as this reader keeps it between reads.
    std::optional<double> m_bootTime;
    struct DecodedText {
        bool decoded = false;
        std::vector<std::uint8_t> bytes;
        // Shared with the collections that read it: a new text is a new object.
        std::shared_ptr<const std::u16string> text;
    };
    std::vector<DecodedText> m_descriptions;
    // The list number of the last reading, and its indexes: a new number
    // whenever an index or a description at some place changed.
    std::uint64_t m_list = 0;
    std::vector<std::uint32_t> m_indexes;
    bool m_listChanged = false;
    bool m_listUnsure = false;
};

}  // namespace qm
