/*
 * Finds the listening sockets inherited at process start and puts a socket's bound address into
 * text. Taking the sockets consumes the environment variables that announce them, so a second call
 * returns an empty list. The address lookup needs only a descriptor and shares no state with it.
 */
#include "socketactivation.h"

#include "callerror.h"

#include <QtNetwork/QHostAddress>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace com {

namespace {

// The first descriptor a service manager hands over; 0 to 2 are the standard streams.
constexpr int FirstHandedSocket = 3;

bool isListeningSocket(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    int listening = 0;
    socklen_t size = sizeof listening;
    // SO_ACCEPTCONN is nonzero only after listen(), so a connected or merely bound socket is
    // refused too.
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0;
}

} // namespace

std::vector<int> takeHandedSockets()
{
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray count = qgetenv("LISTEN_FDS");
    // Removed ahead of the checks, so child processes inherit none of them even when this call
    // returns early or throws.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    bool pidOk = false;
    bool countOk = false;
    // Variables meant for another process (a parent that did not take them away) hand
    // nothing to this one.
    if (pid.toLongLong(&pidOk) != qint64(getpid()) || !pidOk)
        return {};
    const int n = count.toInt(&countOk);
    if (!countOk || n <= 0)
        return {};
    std::vector<int> sockets;
    // With LISTEN_FDS=2 this checks descriptors 3 and 4; one bad descriptor fails the whole call.
    for (int fd = FirstHandedSocket; fd < FirstHandedSocket + n; ++fd) {
        if (!isListeningSocket(fd))
            throw CallError(QStringLiteral("takeHandedSockets: descriptor %1 handed over is not a listening socket").arg(fd));
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        sockets.push_back(fd);
    }
    return sockets;
}

QString socketAddress(int socket)
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return QString();
    const QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    quint16 port = 0;
    // Ports are stored in network byte order: bytes 1F 90 become 8080. Other families keep port 0.
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    return QStringLiteral("%1:%2").arg(host.toString()).arg(port);
}

} // namespace com
