// Arbitrary answers and images through the table-source seam: whatever the
// source says, the reader must stay inside the buffer and yield sound records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CIpHelper.h"
#include "IfTableLayout.h"

namespace {

// Input: [size answer][fill answer][4-byte byte count the size query writes][image...]
class FuzzedSource final : public qm::IIfTableSource {
  public:
    FuzzedSource(const std::uint8_t* data, std::size_t size) {
        if (size >= 1) sizeResult = Answer(data[0]);
        if (size >= 2) fillResult = Answer(data[1]);
        if (size >= 6) reported = qm::iftable::ReadU32(data + 2) % (1u << 22);
        if (size > 6) image.assign(data + 6, data + size);
        if (size < 6) reported = static_cast<std::uint32_t>(image.size());
    }
    std::uint32_t GetIfTable(std::uint8_t* table, std::uint32_t* size, std::uint32_t) override {
        if (table == nullptr) {
            *size = reported;
            return sizeResult;
        }
        // Never write beyond what the reader said it has.
        std::memcpy(table, image.data(), std::min<std::size_t>(*size, image.size()));
        if (fillResult == qm::iftable::kNoError && image.size() < *size)
            *size = static_cast<std::uint32_t>(image.size());
        return fillResult;
    }
    double BootTime() const override { return 1.7e9; }

  private:
    static std::uint32_t Answer(std::uint8_t b) {
        switch (b % 4) {
            case 0:
                return qm::iftable::kNoError;
            case 1:
                return qm::iftable::kErrorNotSupported;
            case 2:
                return qm::iftable::kErrorInsufficientBuffer;
            default:
                return b;
        }
    }
    std::uint32_t sizeResult = 0, fillResult = 0, reported = 0;
    std::vector<std::uint8_t> image;
};

class SilentBox final : public qm::IMessageBox {
  public:
    void MsgBox(const std::u16string&, const std::u16string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto source = std::make_shared<FuzzedSource>(data, size);
    qm::CIpHelper helper(qm::Seams{source, std::make_shared<SilentBox>(), qm::MakeLatin1Decoder()});
    auto interfaces = helper.Interfaces();
    std::uint32_t received = 0, sent = 0;
    std::size_t text = 0;
    for (const auto& r : *interfaces) {
        received += r->OctetsReceived();
        sent += r->OctetsSent();
        text += r->InterfaceName().size() + r->AdapterAddress().size() +
                r->InterfaceDescription().size();
        if (r->AdapterAddress().size() > 23 || r->InterfaceDescription().size() > 256)
            __builtin_trap();
    }
    // The totals are the sums over the records the reader yielded.
    if (received != helper.BytesReceived() || sent != helper.BytesSent()) __builtin_trap();
    return static_cast<int>(text & 0);
}
