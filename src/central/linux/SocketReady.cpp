/*
 * Polls one socket once: poll's -1 error counts as ready, and only its 0 timeout gives false.
 */
#include "central/SocketReady.h"

#include <poll.h>

namespace velyra::central {

bool socketReadyWithin(int socket, bool forWrite, int waitMs) {
    pollfd ready{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    return ::poll(&ready, 1, waitMs) != 0;
}

} // namespace velyra::central
