// Preloaded into a process under test: a kernel that refuses netlink sockets,
// as a locked-down sandbox would.
#include <dlfcn.h>
#include <errno.h>
#include <sys/socket.h>

extern "C" int socket(int domain, int type, int protocol) {
    if (domain == AF_NETLINK) {
        errno = EACCES;
        return -1;
    }
    using Socket = int (*)(int, int, int);
    static Socket real = reinterpret_cast<Socket>(dlsym(RTLD_NEXT, "socket"));
    return real(domain, type, protocol);
}
