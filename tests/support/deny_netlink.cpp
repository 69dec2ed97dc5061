// Preloaded into a process under test: a kernel that refuses netlink.
// QM_NETLINK_REFUSE says how:
//   unset or "socket"  no netlink socket can be opened (EACCES), as a locked-down
//                      sandbox would have it;
//   "enobufs"          every receive on a route netlink socket answers ENOBUFS;
//   "enobufs:S"        the same, for S seconds from the first such receive;
//   "eperm:P"          each send or receive on one answers EPERM, P times in a
//                      hundred (QM_NETLINK_SEED picks the sequence).
// With QM_DENY_NETLINK_WHILE naming a file, only while that file exists, so
// that a test can start and lift the refusal.
#include <dlfcn.h>
#include <errno.h>
#include <linux/netlink.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

enum class Mode { Socket, Enobufs, Eperm };

struct Refusal {
    Mode mode = Mode::Socket;
    double seconds = 0;  // Enobufs: 0 for ever
    unsigned percent = 0;
    uint64_t state = 0x9E3779B97F4A7C15u;
};

const Refusal& Chosen() {
    static const Refusal chosen = [] {
        Refusal r;
        const char* how = getenv("QM_NETLINK_REFUSE");
        if (how == nullptr) return r;
        if (strncmp(how, "enobufs", 7) == 0) {
            r.mode = Mode::Enobufs;
            if (how[7] == ':') r.seconds = atof(how + 8);
        } else if (strncmp(how, "eperm:", 6) == 0) {
            r.mode = Mode::Eperm;
            r.percent = static_cast<unsigned>(atoi(how + 6));
        }
        if (const char* seed = getenv("QM_NETLINK_SEED")) r.state += strtoull(seed, nullptr, 10);
        return r;
    }();
    return chosen;
}

bool Refusing() {
    const char* gate = getenv("QM_DENY_NETLINK_WHILE");
    if (gate == nullptr || *gate == '\0') return true;
    const int saved = errno;
    const bool present = access(gate, F_OK) == 0;
    errno = saved;
    return present;
}

bool RouteSocket(int fd) {
    const int saved = errno;
    int domain = 0, protocol = -1;
    socklen_t len = sizeof domain;
    bool route = getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) == 0 && domain == AF_NETLINK;
    len = sizeof protocol;
    route = route && getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &len) == 0 &&
            protocol == NETLINK_ROUTE;
    errno = saved;
    return route;
}

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Whether this call on fd is refused, and with which errno.
int Refused(int fd, bool receive) {
    static Refusal r = Chosen();
    if (r.mode == Mode::Socket || !Refusing() || !RouteSocket(fd)) return 0;
    if (r.mode == Mode::Enobufs) {
        if (!receive) return 0;
        static double first = 0;
        if (first == 0) first = Now();
        return r.seconds == 0 || Now() - first < r.seconds ? ENOBUFS : 0;
    }
    // xorshift64: the same sequence for the same seed.
    r.state ^= r.state << 13;
    r.state ^= r.state >> 7;
    r.state ^= r.state << 17;
    return r.state % 100 < r.percent ? EPERM : 0;
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int socket(int domain, int type, int protocol) {
    if (domain == AF_NETLINK && Chosen().mode == Mode::Socket && Refusing()) {
        errno = EACCES;
        return -1;
    }
    static auto real = Real<int (*)(int, int, int)>("socket");
    return real(domain, type, protocol);
}

#define QM_REFUSE(fd, receive)          \
    if (int e = Refused(fd, receive)) { \
        errno = e;                      \
        return -1;                      \
    }

extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
    QM_REFUSE(fd, true);
    static auto real = Real<ssize_t (*)(int, void*, size_t, int)>("recv");
    return real(fd, buf, len, flags);
}

extern "C" ssize_t recvfrom(int fd, void* buf, size_t len, int flags, sockaddr* from,
                            socklen_t* fromlen) {
    QM_REFUSE(fd, true);
    static auto real =
        Real<ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*)>("recvfrom");
    return real(fd, buf, len, flags, from, fromlen);
}

extern "C" ssize_t recvmsg(int fd, msghdr* msg, int flags) {
    QM_REFUSE(fd, true);
    static auto real = Real<ssize_t (*)(int, msghdr*, int)>("recvmsg");
    return real(fd, msg, flags);
}

extern "C" ssize_t send(int fd, const void* buf, size_t len, int flags) {
    QM_REFUSE(fd, false);
    static auto real = Real<ssize_t (*)(int, const void*, size_t, int)>("send");
    return real(fd, buf, len, flags);
}

extern "C" ssize_t sendto(int fd, const void* buf, size_t len, int flags, const sockaddr* to,
                          socklen_t tolen) {
    QM_REFUSE(fd, false);
    static auto real =
        Real<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    return real(fd, buf, len, flags, to, tolen);
}

extern "C" ssize_t sendmsg(int fd, const msghdr* msg, int flags) {
    QM_REFUSE(fd, false);
    static auto real = Real<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    return real(fd, msg, flags);
}
