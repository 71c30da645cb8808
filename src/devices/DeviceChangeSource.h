#pragma once

#include <vector>

namespace velyra {

enum class DeviceChange { Added, Removed };

// The changes of the set of attached USB devices, oldest first. The platform
// monitor in the program; a scripted list in tests.
class DeviceChangeSource {
public:
    virtual ~DeviceChangeSource() = default;
    virtual bool isWatching() const = 0;
    // Takes every pending change without waiting.
    virtual std::vector<DeviceChange> takeChanges() = 0;
};

} // namespace velyra
