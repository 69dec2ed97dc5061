// Prints the interface table as the reader sees it, for scripts and tests.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CIpHelper.h"
#include "IfTableLayout.h"
#include "SystemTable.h"
#include "TextCodec.h"

namespace {

constexpr char kProgram[] = "quillmere-iftable";

std::string Help() {
    return std::string(
               "Usage: quillmere-iftable [--image FILE] [--save FILE]\n"
               "Prints the interface table as Quillmere reads it: a header line with the 22\n"
               "property names, then one line per interface, tab-separated, in table order.\n"
               "\n"
               "  --image FILE  read a saved table image instead of ") +
           qm::tool::kSystemName +
           "; up-time 0 then\n"
           "                stands for 1970-01-01 00:00:00 UTC, so the output depends only\n"
           "                on the file and the TZ variable\n"
           "  --save FILE   also write the table image that the source gave to FILE\n"
           "  --help        show this text\n"
           "\n"
           "Texts are UTF-8, up to their first NUL; tabs and line breaks in them become\n"
           "blanks. LastChange is the OLE date (days since 1899-12-30, local time) with 12\n"
           "significant digits, finer than a millisecond for dates of this era.\n"
           "Exit status: 0 ok, 1 the table or a file could not be read or written,\n"
           "2 bad usage.\n";
}

// A saved table image, served as the kernel would serve it.
class ImageSource final : public qm::IIfTableSource {
  public:
    explicit ImageSource(std::vector<std::uint8_t> image) : m_image(std::move(image)) {}
    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t) override {
        const auto size = static_cast<std::uint32_t>(m_image.size());
        if (pIfTable == nullptr || *pdwSize < size) {
            *pdwSize = size;
            return qm::iftable::kErrorInsufficientBuffer;
        }
        std::memcpy(pIfTable, m_image.data(), m_image.size());
        *pdwSize = size;
        return qm::iftable::kNoError;
    }
    double BootTime() const override { return 0.0; }

  private:
    std::vector<std::uint8_t> m_image;
};

// Passes every call on and keeps the last image filled, for --save.
class RecordingSource final : public qm::IIfTableSource {
  public:
    explicit RecordingSource(std::shared_ptr<qm::IIfTableSource> inner)
        : m_inner(std::move(inner)) {}
    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override {
        const std::uint32_t r = m_inner->GetIfTable(pIfTable, pdwSize, bOrder);
        if (r == qm::iftable::kNoError && pIfTable != nullptr)
            image.emplace(pIfTable, pIfTable + *pdwSize);
        if (r == qm::iftable::kErrorNotSupported) notSupported = true;
        return r;
    }
    double BootTime() const override { return m_inner->BootTime(); }

    std::optional<std::vector<std::uint8_t>> image;
    bool notSupported = false;

  private:
    std::shared_ptr<qm::IIfTableSource> m_inner;
};

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

int Usage(const std::string& problem) {
    qm::tool::WriteText(
        stderr, std::string(kProgram) + ": " + problem + "\nTry '" + kProgram + " --help'.\n");
    return 2;
}

int FileError(const char* what, const std::string& file) {
    qm::tool::WriteText(stderr, std::string(kProgram) + ": cannot " + what + " " + file + "\n");
    return 1;
}

std::string Text(std::u16string_view s) {
    std::string t = qm::ToUtf8(qm::UpToFirstNul(s));
    for (char& c : t)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return t;
}

std::string Field(const qm::PropertyValue& value) {
    struct {
        std::string operator()(std::uint32_t v) const { return std::to_string(v); }
        std::string operator()(std::u16string_view v) const { return Text(v); }
        std::string operator()(qm::OleDate v) const {
            char date[32];
            std::snprintf(date, sizeof date, "%.12g", v);
            return date;
        }
    } text;
    return std::visit(text, value);
}

bool PrintRecord(const qm::CInterface& r) {
    std::string line;
    for (const auto& p : qm::kInterfaceProperties) {
        if (&p != qm::kInterfaceProperties.data()) line += '\t';
        line += Field(p.value(r));
    }
    line += '\n';
    return qm::tool::WriteText(stdout, line);
}

}  // namespace

int main(int argc, char** argv) {
    qm::tool::PrepareOutput();
    std::optional<std::string> imageFile, saveFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            return qm::tool::WriteText(stdout, Help()) && std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (arg == "--image" || arg == "--save") {
            if (i + 1 >= argc) return Usage("option '" + arg + "' needs a file");
            (arg == "--image" ? imageFile : saveFile) = argv[++i];
            continue;
        }
        return Usage(arg.starts_with("-") ? "unknown option '" + arg + "'"
                                          : "unexpected argument '" + arg + "'");
    }

    std::shared_ptr<qm::IIfTableSource> inner;
    qm::tool::SystemTable system;
    if (imageFile) {
        auto image = ReadFile(*imageFile);
        if (!image) return FileError("read", *imageFile);
        inner = std::make_shared<ImageSource>(std::move(*image));
    } else {
        system = qm::tool::OpenSystemTable();
        inner = system.source;
    }
    auto source = std::make_shared<RecordingSource>(inner);
    qm::CIpHelper helper(qm::Seams{source, qm::MakeStderrMessageBox(), qm::tool::SystemDecoder()});
    const auto interfaces = helper.Interfaces();
    if (source->notSupported) {
        const std::string why = system.lastError ? system.lastError() : std::string();
        if (!why.empty()) qm::tool::WriteText(stderr, std::string(kProgram) + ": " + why + "\n");
        return 1;
    }

    std::string header;
    for (const auto& p : qm::kInterfaceProperties) {
        if (!header.empty()) header += '\t';
        header += p.name;
    }
    header += '\n';
    bool written = qm::tool::WriteText(stdout, header);
    for (const auto& r : *interfaces) written = PrintRecord(*r) && written;

    if (saveFile) {
        if (!WriteFile(*saveFile, source->image.value_or(std::vector<std::uint8_t>{})))
            return FileError("write", *saveFile);
    }
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
