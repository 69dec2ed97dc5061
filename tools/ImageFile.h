#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Table image files: read only when they hold a whole image and nothing more,
// written so that a failure leaves the old file as it was.
namespace qm::tool {

// The bytes of a sound image, or, when problem is set, nothing and one line
// that names the file and says what is wrong with it.
struct LoadedImage {
    std::vector<std::uint8_t> bytes;
    std::string problem;
};

LoadedImage ReadImageFile(const std::string& path);

// Replaces path (a symbolic link itself, not what it points to) by a file of
// bytes, through a new file beside it; on failure path is left as it was.
// Returns the problem, empty when saved.
std::string SaveImageFile(const std::string& path, std::span<const std::uint8_t> bytes);

// An open regular file, as the platform gives it.
class InputFile {
  public:
    virtual ~InputFile() = default;
    // Its size when it was opened.
    virtual std::uint64_t Size() const = 0;
    // Up to n bytes from where the last read ended: fewer only at its end;
    // nothing when the read fails.
    virtual std::optional<std::size_t> Read(std::uint8_t* to, std::size_t n) = 0;
    // Whether it is still the file that was opened, of the same size and time.
    virtual bool Unchanged() = 0;
};

// The image in file, read no further than a sound image can reach. name is
// what the problem calls the file.
LoadedImage ReadImage(InputFile& file, const std::string& name);

// The platform's part.
enum class OpenResult { opened, cannotOpen, notRegular };
// Opens path without waiting for anyone (a FIFO without a writer, a device).
OpenResult OpenInput(const std::string& path, std::unique_ptr<InputFile>& file);
// Writes bytes into a new file beside path and puts it in path's place.
bool SaveReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace qm::tool
