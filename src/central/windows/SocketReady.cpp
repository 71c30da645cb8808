// select rather than WSAPoll: WSAPoll does not report a connection that
// failed (refused, unreachable) on the Windows versions still in use, and a
// connection attempt would wait out its whole timeout instead; select reports
// it among the exceptions.
#include "central/SocketReady.h"

#include <winsock2.h>

namespace velyra::central {

bool socketReadyWithin(int socket, bool forWrite, int waitMs) {
    const SOCKET s = static_cast<SOCKET>(socket);
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    return ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed,
                    waitMs < 0 ? nullptr : &wait) != 0;
}

} // namespace velyra::central
