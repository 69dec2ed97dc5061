#include "Seams.h"

#include <chrono>
#include <cstdio>

#include "IfTableLayout.h"

namespace qm {

double IIfTableSource::BootTime() const {
    using namespace std::chrono;
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    const double up = duration<double>(steady_clock::now().time_since_epoch()).count();
    return now - up;
}

namespace {

std::function<Seams()>& Binder() {
    static std::function<Seams()> binder;
    return binder;
}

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
        return std::u16string(bytes.begin(), bytes.end());
    }
};

}  // namespace

void SetDefaultSeams(std::function<Seams()> binder) {
    Binder() = std::move(binder);
}

Seams DefaultSeams() {
    Seams seams;
    if (Binder()) seams = Binder()();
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

std::u16string ToU16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
            cp = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
            cp = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
            cp = (c & 0x07u) << 18 | (utf8[i + 1] & 0x3Fu) << 12 | (utf8[i + 2] & 0x3Fu) << 6 |
                 (utf8[i + 3] & 0x3Fu);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace qm
