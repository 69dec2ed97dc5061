// The table tool's image files: whatever a file holds, and however it changes
// while it is read, the reader takes a whole image or gives one line, and the
// texts it prints carry no control character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CIpHelper.h"
#include "IfTableLayout.h"
#include "ImageFile.h"
#include "OutputText.h"

namespace {

using namespace qm::iftable;

// Input: [how the file behaves][the file's bytes...]. Bits 0-1 of the first
// byte: the size the file had when opened is its own (0), less (1) or more (2)
// by bits 2-6; bit 7: touched after the read.
class FuzzedFile final : public qm::tool::InputFile {
  public:
    FuzzedFile(const std::uint8_t* data, std::size_t size) {
        const std::uint8_t how = size > 0 ? data[0] : 0;
        if (size > 1) bytes.assign(data + 1, data + size);
        const std::uint64_t by = (how >> 2) & 0x1F;
        seen = bytes.size();
        if ((how & 3) == 1) seen -= std::min<std::uint64_t>(by, seen);
        if ((how & 3) == 2) seen += by;
        touched = (how & 0x80) != 0;
    }
    std::uint64_t Size() const override { return seen; }
    std::optional<std::size_t> Read(std::uint8_t* to, std::size_t n) override {
        n = std::min(n, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, to);
        at += n;
        return n;
    }
    bool Unchanged() override { return !touched; }

    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    std::uint64_t seen = 0;
    bool touched = false;
};

class Served final : public qm::IIfTableSource {
  public:
    explicit Served(const std::vector<std::uint8_t>& image) : m_image(image) {}
    std::uint32_t GetIfTable(std::uint8_t* table, std::uint32_t* size, std::uint32_t) override {
        const auto need = static_cast<std::uint32_t>(m_image.size());
        if (table == nullptr || *size < need) {
            *size = need;
            return kErrorInsufficientBuffer;
        }
        std::copy(m_image.begin(), m_image.end(), table);
        *size = need;
        return kNoError;
    }

  private:
    const std::vector<std::uint8_t>& m_image;
};

bool HasControl(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F) return true;
        if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(s[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedFile file(data, size);
    const auto image = qm::tool::ReadImage(file, "t\x1b.bin");
    if (!image.problem.empty()) {
        // One line, naming the file with its control character escaped.
        if (!image.bytes.empty() || image.problem.find('\n') != std::string::npos ||
            HasControl(image.problem) || image.problem.find("t\\x1b.bin") == std::string::npos)
            __builtin_trap();
        return 0;
    }
    // Taken: the file as it was, exactly one whole image.
    if (image.bytes != file.bytes || file.seen != file.bytes.size() || file.touched ||
        image.bytes.size() < kRowsOffset ||
        image.bytes.size() != ImageSize(ReadU32(image.bytes.data())))
        __builtin_trap();

    qm::CIpHelper helper(
        qm::Seams{std::make_shared<Served>(image.bytes), nullptr, qm::MakeLatin1Decoder()});
    const auto interfaces = helper.Interfaces();
    if (static_cast<std::uint32_t>(interfaces->Count()) != ReadU32(image.bytes.data()))
        __builtin_trap();
    for (const auto& r : *interfaces) {
        for (const std::u16string* text :
             {&r->InterfaceName(), &r->InterfaceDescription(), &r->AdapterAddress()}) {
            const std::string shown = qm::tool::FieldText(*text);
            if (HasControl(shown)) __builtin_trap();
        }
    }
    return 0;
}
