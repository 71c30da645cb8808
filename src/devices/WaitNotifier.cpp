#include "devices/WaitNotifier.h"

namespace velyra {

NoWaitNotifier& noWaitNotifier() {
    static NoWaitNotifier notifier;
    return notifier;
}

} // namespace velyra
