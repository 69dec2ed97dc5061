#include "Seams.h"

#include <chrono>
#include <cstdio>

#include "IfTableLayout.h"
#include "TextCodec.h"

namespace qm {

double IIfTableSource::BootTime() const {
    using namespace std::chrono;
    // Wall clock less time since start gives the moment of start: now 1,000,000 s and up 600 s
    // give 999,400. This holds where steady_clock counts from system start.
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    const double up = duration<double>(steady_clock::now().time_since_epoch()).count();
    return now - up;
}

namespace {

class MissingSource final : public IIfTableSource {
  public:
    std::uint32_t GetIfTable(std::uint8_t*, std::uint32_t*, std::uint32_t) override {
        return iftable::kErrorNotSupported;
    }
};

class StderrMessageBox final : public IMessageBox {
  public:
    void MsgBox(const std::u16string& prompt, const std::u16string& title) override {
        std::fprintf(stderr, "%s: %s\n", ToUtf8(title).c_str(), ToUtf8(prompt).c_str());
    }
};

class Latin1Decoder final : public IAnsiDecoder {
  public:
    std::u16string Decode(std::span<const std::uint8_t> bytes) const override {
        // Each byte widens to the code unit of equal value, as Latin-1 is Unicode's first 256 code
        // points: 0xE9 becomes U+00E9.
        return std::u16string(bytes.begin(), bytes.end());
    }
};

}  // namespace

Seams WithDefaults(Seams seams) {
    if (!seams.source) seams.source = MakeMissingSource();
    if (!seams.messageBox) seams.messageBox = MakeStderrMessageBox();
    if (!seams.decoder) seams.decoder = MakeLatin1Decoder();
    return seams;
}

std::shared_ptr<IIfTableSource> MakeMissingSource() {
    return std::make_shared<MissingSource>();
}
std::shared_ptr<IMessageBox> MakeStderrMessageBox() {
    return std::make_shared<StderrMessageBox>();
}
std::shared_ptr<IAnsiDecoder> MakeLatin1Decoder() {
    return std::make_shared<Latin1Decoder>();
}

}  // namespace qm
