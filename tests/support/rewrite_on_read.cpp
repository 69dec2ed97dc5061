// Preloaded into a process under test: another program rewriting a file while
// it is read. After the first read from the file that QM_REWRITE_FILE names,
// the file is cut to QM_REWRITE_SIZE bytes, or, when that is its size, gets
// another last byte.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Rewrite(int fd) {
    static bool done = false;
    const char* path = getenv("QM_REWRITE_FILE");
    const char* size = getenv("QM_REWRITE_SIZE");
    struct stat read {
    }, named{};
    if (done || path == nullptr || size == nullptr || fstat(fd, &read) != 0 ||
        stat(path, &named) != 0 || read.st_dev != named.st_dev || read.st_ino != named.st_ino)
        return;
    done = true;
    const off_t to = static_cast<off_t>(strtoull(size, nullptr, 10));
    const int out = open(path, O_WRONLY | O_CLOEXEC);
    if (out < 0) return;
    if (to < named.st_size) {
        if (ftruncate(out, to) != 0) _exit(99);
    } else {
        unsigned char last = 0;
        if (pread(out, &last, 1, named.st_size - 1) < 0) last = 0;
        last = static_cast<unsigned char>(last ^ 0xFF);
        if (pwrite(out, &last, 1, named.st_size - 1) != 1) _exit(99);
    }
    close(out);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    using Read = ssize_t (*)(int, void*, size_t);
    static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    const ssize_t got = real(fd, buf, n);
    if (got > 0) {
        const int saved = errno;
        Rewrite(fd);
        errno = saved;
    }
    return got;
}
