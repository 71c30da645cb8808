#pragma once

namespace velyra::central {

// Waits up to waitMs for a connection's socket to take a write (forWrite) or
// to have something to read. False only when the time ran out: a failure of
// the wait itself counts as ready, so that the library reports what is wrong.
bool socketReadyWithin(int socket, bool forWrite, int waitMs);

} // namespace velyra::central
