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
#include "IfTableOptions.h"
#include "ImageFile.h"
#include "JsonLines.h"
#include "OutputText.h"
#include "SystemTable.h"
#include "TextCodec.h"
#include "ToolMain.h"
#include "Watch.h"

namespace {

constexpr char kProgram[] = "quillmere-iftable";

// A saved table image, served as the kernel would serve it; the file's
// reader let through none larger than a 32-bit size can say.
class ImageSource final : public qm::IIfTableSource {
  public:
    explicit ImageSource(std::vector<std::uint8_t> image) : m_image(std::move(image)) {}
    // Follows the two-call pattern of GetIfTable: a null or short buffer gets the needed size and
    // an error, and nothing is copied. For an image of 1000 bytes and a buffer of 500, *pdwSize
    // becomes 1000 and the caller tries again. The order argument is ignored, so the rows stay as
    // the file has them.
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
    // A constant, so the start of the machine running the tool does not come into it.
    double BootTime() const override { return 0.0; }

  private:
    std::vector<std::uint8_t> m_image;
};

// Passes every call on and, when told to, keeps the last image filled, for
// --save (a copy of every image costs a run without it a tenth of its time).
class RecordingSource final : public qm::IIfTableSource {
  public:
    RecordingSource(std::shared_ptr<qm::IIfTableSource> inner, bool record)
        : m_inner(std::move(inner)), m_record(record) {}
    std::uint32_t GetIfTable(std::uint8_t* pIfTable, std::uint32_t* pdwSize,
                             std::uint32_t bOrder) override {
        // On success *pdwSize is taken as the number of bytes filled, which sets the length of the
        // copy below.
        const std::uint32_t r = m_inner->GetIfTable(pIfTable, pdwSize, bOrder);
        if (m_record && r == qm::iftable::kNoError && pIfTable != nullptr)
            image.emplace(pIfTable, pIfTable + *pdwSize);
        return r;
    }
    double BootTime() const override { return m_inner->BootTime(); }

    // Empty until a recorded fill succeeds. A later success replaces it; a sizing call or a
    // failure leaves it alone.
    std::optional<std::vector<std::uint8_t>> image;

  private:
    std::shared_ptr<qm::IIfTableSource> m_inner;
    bool m_record;
};

// Returns the exit status, so a caller can report and leave in one statement.
int Failure(const std::string& problem) {
    qm::tool::WriteText(stderr, std::string(kProgram) + ": " + problem + "\n");
    return 1;
}

bool PrintRecord(const qm::CInterface& r) {
    std::string line;
    for (const auto& p : qm::kInterfaceProperties) {
        // Compares addresses instead of testing line for emptiness: a first column with an empty
        // text still needs the tab after it.
        if (&p != qm::kInterfaceProperties.data()) line += '\t';
        line += qm::tool::ColumnText(p.value(r));
    }
    line += '\n';
    return qm::tool::WriteText(stdout, line);
}

// The header line and one line per interface.
bool PrintTable(const qm::CInterfaces& interfaces) {
    std::string header;
    for (const auto& p : qm::kInterfaceProperties) {
        if (!header.empty()) header += '\t';
        header += p.name;
    }
    header += '\n';
    bool written = qm::tool::WriteText(stdout, header);
    // PrintRecord stands left of the &&, so later rows are still attempted after one fails, and
    // the failure is remembered.
    for (const auto& r : interfaces) written = PrintRecord(*r) && written;
    return written;
}

}  // namespace

// Parses the options, picks the source, then either watches or prints one table and saves its
// image if asked. The status is 0 when all output was written, 1 on a failure, or whatever the
// option parser answered.
int qm::tool::Main(const std::vector<std::string>& args) {
    // These pointers lead into args, which must stay unchanged while argv is used.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    qm::tool::PrepareOutput();
    const auto parsed = qm::tool::ReadIfTableOptions(static_cast<int>(argv.size()), argv.data());
    // The parser settled the run by itself: its text goes to standard output for status 0,
    // otherwise to standard error.
    if (const auto* answer = std::get_if<qm::cli::Answer>(&parsed)) {
        std::FILE* out = answer->exit == 0 ? stdout : stderr;
        const bool written = qm::tool::WriteText(out, answer->text) && std::fflush(out) == 0;
        // A failed write turns status 0 into 1; another status is kept.
        return written || answer->exit != 0 ? answer->exit : 1;
    }
    // Bound by position, so the order of the members in IfTableOptions matters here.
    const auto& [imageFile, saveFile, watch] = std::get<qm::tool::IfTableOptions>(parsed);

    std::shared_ptr<qm::IIfTableSource> inner;
    // Stays empty for an image, so lastError and counters64 are then empty functions; they are
    // tested before being called.
    qm::tool::SystemTable system;
    if (imageFile) {
        auto image = qm::tool::ReadImageFile(*imageFile);
        if (!image.problem.empty()) return Failure(image.problem);
        inner = std::make_shared<ImageSource>(std::move(image.bytes));
    } else {
        system = qm::tool::OpenSystemTable();
        inner = system.source;
    }
    // Kept here as well as in helper, since the recorded image is fetched from it after the read.
    auto source = std::make_shared<RecordingSource>(inner, saveFile.has_value());
    qm::CIpHelper helper(qm::Seams{source, qm::MakeStderrMessageBox(), qm::tool::SystemDecoder()});
    // Clang 14 cannot capture a structured binding.
    const bool fromImage = imageFile.has_value();
    // Shared by the single dump and the watch. For an image the table is returned even if the read
    // failed; for the system's table a failure gives null, which both callers turn into status 1.
    auto read = [&]() -> std::shared_ptr<qm::CInterfaces> {
        auto table = helper.Interfaces();
        // The system's table, refused or failing: one line that says why, and no table.
        if (fromImage || !helper.LastReadFailed()) return table;
        std::string why = system.lastError ? system.lastError() : std::string();
        if (why.empty()) why = "cannot read the interface table";
        qm::tool::WriteText(stderr, std::string(kProgram) + ": " + why + "\n");
        return nullptr;
    };
    // The watch has its own loop and status; nothing below runs after it.
    if (watch.watch) return qm::tool::Watch(watch, read, system.counters64);

    const auto interfaces = read();
    if (!interfaces) return 1;

    bool written = true;
    if (watch.json) {
        std::vector<qm::tool::ByteCounters> wide;
        // Asked for after read(), because the Linux source gives the counters of the table it has
        // just read.
        if (system.counters64) wide = system.counters64();
        for (const auto& r : *interfaces) {
            // Stays null when no index matches, and JsonRecord then leaves the 64-bit members out.
            // Otherwise it points into wide, which must not change meanwhile.
            const qm::tool::ByteCounters* counters = nullptr;
            for (const auto& c : wide)
                if (c.index == r->InterfaceIndex()) counters = &c;
            written =
                qm::tool::WriteText(stdout, qm::tool::JsonRecord(*r, counters) + "\n") && written;
        }
    } else {
        written = PrintTable(*interfaces);
    }

    if (saveFile) {
        // Without an image (the fill failed) the file keeps what it had.
        if (!source->image)
            return Failure("no table image to save in " + qm::tool::EscapeControls(*saveFile));
        // Saved after the table is printed; a problem here still makes the status 1.
        const std::string problem = qm::tool::SaveImageFile(*saveFile, *source->image);
        if (!problem.empty()) return Failure(problem);
    }
    // The flush comes first in the test, so it runs even when an earlier write failed. Errors held
    // back by buffering, such as a full disk, show up here.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
