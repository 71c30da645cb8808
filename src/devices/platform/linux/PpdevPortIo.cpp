#include "devices/platform/PortIo.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velyra::portio {
namespace {

class PpdevPortIo : public PortIo {
public:
    ~PpdevPortIo() override {
        if (fd_ >= 0) {
            ioctl(fd_, PPRELEASE);
            close(fd_);
        }
    }

    short Inp32(short port) override {
        if (!ready()) return 0;
        unsigned char v = 0;
        const int request = (port & 1) ? PPRSTATUS : PPRDATA;
        if (ioctl(fd_, request, &v) != 0) return 0;
        return v;
    }

    bool isPresent() override { return ready(); }

    void Out32(short port, short value) override {
        if (!ready() || (port & 1)) return;  // only the data register is written
        unsigned char v = static_cast<unsigned char>(value);
        ioctl(fd_, PPWDATA, &v);
    }

private:
    // Opened on first use, tried once: a missing port must not cost a
    // system call per line change.
    bool ready() {
        if (!tried_) {
            tried_ = true;
            fd_ = open("/dev/parport0", O_RDWR);
            if (fd_ >= 0 && ioctl(fd_, PPCLAIM) != 0) {
                close(fd_);
                fd_ = -1;
            }
        }
        return fd_ >= 0;
    }

    bool tried_ = false;
    int fd_ = -1;
};

} // namespace

PortIo& systemPortIo() {
    static PpdevPortIo io;
    return io;
}

} // namespace velyra::portio
