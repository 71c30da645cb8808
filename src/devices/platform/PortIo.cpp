#include "devices/platform/PortIo.h"

namespace velyra::portio {
namespace {

PortIo* current = nullptr;

} // namespace

PortIo& currentPortIo() { return current ? *current : systemPortIo(); }

PortIo* setPortIo(PortIo* io) {
    PortIo* previous = current;
    current = io;
    return previous;
}

} // namespace velyra::portio
