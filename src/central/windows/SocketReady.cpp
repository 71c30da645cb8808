// libpq hands out its Winsock socket as an int; WSAPoll waits on it (libpq
// has started Winsock by the time there is a socket to wait on).
#include "central/SocketReady.h"

#include <winsock2.h>

namespace velyra::central {

bool socketReadyWithin(int socket, bool forWrite, int waitMs) {
    WSAPOLLFD ready{static_cast<SOCKET>(socket), static_cast<SHORT>(forWrite ? POLLWRNORM : POLLRDNORM), 0};
    return ::WSAPoll(&ready, 1, waitMs) != 0;
}

} // namespace velyra::central
