/*
 * Opens image files for reading and saves them by replacement, using POSIX calls. OpenInput
 * examines the opened descriptor rather than the path, then hands it with its fstat result to
 * PosixInput, which closes the one and compares against the other. SaveReplacing fills a temporary
 * file and renames it over the target.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ImageFile.h"

namespace qm::tool {

namespace {

// The change time also catches a rewrite after which the modification time was set back.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

class PosixInput final : public InputFile {
  public:
    PosixInput(int fd, const struct stat& st) : m_fd(fd), m_stat(st) {}
    ~PosixInput() override { close(m_fd); }
    PosixInput(const PosixInput&) = delete;
    PosixInput& operator=(const PosixInput&) = delete;

    std::uint64_t Size() const override { return static_cast<std::uint64_t>(m_stat.st_size); }
    std::optional<std::size_t> Read(std::uint8_t* to, std::size_t n) override {
        for (;;) {
            const ssize_t got = read(m_fd, to, n);
            // Zero is the end of the file and is returned as such; only a real error gives
            // nothing.
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return std::nullopt;
        }
    }
    bool Unchanged() override {
        struct stat now {};
        return fstat(m_fd, &now) == 0 && SameFile(now, m_stat);
    }

  private:
    int m_fd;
    struct stat m_stat;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as failure, or the loop might never end.
        if (put <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

// The mode the file in path's place gets: that of the regular file there, or
// what a new file gets.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link at path gets the mode of a new file.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    // umask can be read only by setting it, hence the second call to restore it. A mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OpenResult OpenInput(const std::string& path, std::unique_ptr<InputFile>& file) {
    // Non-blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OpenResult::cannotOpen;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return OpenResult::cannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return OpenResult::notRegular;
    }
    file = std::make_unique<PosixInput>(fd, st);
    return OpenResult::opened;
}

bool SaveReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Same directory, so the rename stays within one file system. mkostemp overwrites the X's in
    // place.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file with mode 0600, so the mode is set explicitly. The fsync comes
    // before the rename, so that path does not take the new file before its data is written out.
    bool ok = fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close stands first so that it runs even after a failure.
    ok = close(fd) == 0 && ok;
    // rename puts the new file in place of a link, not behind it.
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace qm::tool
