#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// What tests change in the process or the file system that each platform
// does its own way (linux/ and windows/ hold the two).
namespace velyra::test {

// Sets, or with nullptr removes, a variable of the environment as the C library sees it.
void setEnvironment(const char* name, const char* value);

// Sets or removes an environment variable for one scope; a changed TZ takes effect at once.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

// The C library's local zone set to a zone with its rules ("Europe/Berlin")
// for one scope. Linux's C library reads the zone database through TZ.
// Windows' reads only a fixed offset such as "IST-5:30" from TZ and takes
// daylight saving from the system's zone, which a test cannot change: there
// the zone is in force only when the system's zone is the one asked for, as
// the Windows test run arranges and names in VELYRA_SYSTEM_ZONE, and TZ is
// removed for the scope so that the system's zone applies.
class ScopedZone {
public:
    explicit ScopedZone(const char* name);
    bool inForce() const { return env_ != nullptr; }

private:
    std::unique_ptr<ScopedEnv> env_;
};

// The broken-down local time of t.
std::tm localTime(std::time_t t);

// Writes past `bytes` fail as on a full disk, for one scope. Where the system
// has no such limit (Windows), nothing changes and applied() is false.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool applied() const { return applied_; }

private:
    bool applied_ = false;
    std::uint64_t previous_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Makes `path` an entry that is not a regular file: a FIFO where there are
// FIFOs (Linux), else a folder.
bool makeNonRegularFile(const std::string& path);

// Whether files carry POSIX permission bits and anyone may make symbolic links (not on Windows).
bool posixFileSystem();

// Another process that runs for as long as this object lives: on Linux init,
// which always runs; on Windows a suspended child, ended at the end of the scope.
class OtherRunningProcess {
public:
    OtherRunningProcess();
    ~OtherRunningProcess();
    OtherRunningProcess(const OtherRunningProcess&) = delete;
    OtherRunningProcess& operator=(const OtherRunningProcess&) = delete;
    unsigned long id() const { return id_; }

private:
    unsigned long id_ = 0;
    void* handle_ = nullptr;
};

} // namespace velyra::test
