#include "support/TempWorkDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velyra::test {

TempWorkDir::TempWorkDir() {
    // A fresh folder of our own, as mkdtemp makes it, on every platform.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("velyra-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        if (!fs::create_directory(candidate, error)) continue;
        fs::permissions(candidate, fs::perms::owner_all, error);
        path_ = candidate.string();
    }
    if (path_.empty()) throw std::runtime_error("no temporary folder could be made");
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void TempWorkDir::write(const std::string& relative, const std::string& content) const {
    const fs::path target = fs::path(path_) / relative;
    fs::create_directories(target.parent_path());
    writeFile(target.string(), content);
}

std::string TempWorkDir::read(const std::string& relative) const {
    return readFile((fs::path(path_) / relative).string());
}

bool TempWorkDir::exists(const std::string& relative) const {
    return fs::exists(fs::path(path_) / relative);
}

std::set<std::string> TempWorkDir::entries(const std::string& relativeFolder, const std::string& prefix) const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(path_) / relativeFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace velyra::test
