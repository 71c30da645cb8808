#include "support/ThrowawayPostgres.h"

#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace velyra::test {

namespace {

// The newest server installed the Debian way (/usr/lib/postgresql/<major>/bin).
std::string findServerBinaries() {
    glob_t found{};
    std::vector<std::string> folders;
    if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::string path = found.gl_pathv[i];
            folders.push_back(path.substr(0, path.size() - std::string("/initdb").size()));
        }
    ::globfree(&found);
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::atoi(a.c_str() + 20) < std::atoi(b.c_str() + 20); // after "/usr/lib/postgresql/"
    });
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (::access((*it + "/pg_ctl").c_str(), X_OK) == 0 && ::access((*it + "/postgres").c_str(), X_OK) == 0)
            return *it;
    return std::string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ThrowawayPostgres::ThrowawayPostgres(bool durable) {
    binDir_ = findServerBinaries();
    if (binDir_.empty()) {
        missing_ = "the PostgreSQL server is not installed (no /usr/lib/postgresql/*/bin/initdb; "
                   "scripts/install-deps.sh installs it)";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velyra-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres) {
            failure_ = "running as root, and there is no 'postgres' user to run the server as";
            return;
        }
        if (::chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            failure_ = "cannot hand " + folder_ + " to the postgres user";
            return;
        }
        runAs_ = "runuser -u postgres -- ";
    }
    const std::string data = folder_ + "/data";
    failure_ = run(binDir_ + "/initdb --no-sync --auth=trust --encoding=UTF8 --no-locale --username=" +
                   superuser() + " -D " + data);
    if (!failure_.empty()) return;
    std::string settings = "-k " + folder_ + " -c listen_addresses= -c max_connections=40";
    if (!durable) settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    failure_ = run(binDir_ + "/pg_ctl -w -t 60 -D " + data + " -l " + folder_ + "/server.log -o '" + settings +
                   "' start");
    if (!failure_.empty()) {
        failure_ += readAll(folder_ + "/server.log");
        return;
    }
    running_ = true;
}

ThrowawayPostgres::~ThrowawayPostgres() {
    if (running_) run(binDir_ + "/pg_ctl -w -D " + folder_ + "/data -m immediate stop");
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string ThrowawayPostgres::run(const std::string& command) const {
    const std::string log = folder_ + "/command.log";
    const int status = std::system((runAs_ + command + " >" + log + " 2>&1").c_str());
    if (status == 0) return std::string();
    return "'" + command + "' failed:\n" + readAll(log);
}

std::string ThrowawayPostgres::conninfo(const std::string& user, const std::string& database) const {
    return "host=" + folder_ + " port=5432 user=" + user + " dbname=" + database;
}

} // namespace velyra::test
