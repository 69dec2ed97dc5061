// Preloaded into a process under test: a kernel that refuses netlink sockets,
// as a locked-down sandbox would. With QM_DENY_NETLINK_WHILE naming a file,
// only while that file exists, so that a test can lift the refusal.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Refusing() {
    const char* gate = getenv("QM_DENY_NETLINK_WHILE");
    if (gate == nullptr || *gate == '\0') return true;
    const int saved = errno;
    const bool present = access(gate, F_OK) == 0;
    errno = saved;
    return present;
}

}  // namespace

extern "C" int socket(int domain, int type, int protocol) {
    if (domain == AF_NETLINK && Refusing()) {
        errno = EACCES;
        return -1;
    }
    using Socket = int (*)(int, int, int);
    static Socket real = reinterpret_cast<Socket>(dlsym(RTLD_NEXT, "socket"));
    return real(domain, type, protocol);
}
