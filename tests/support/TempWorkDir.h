#pragma once

#include <set>
#include <string>

namespace velyra::test {

// A fresh temporary folder made the working directory for one test; the
// previous directory is restored and the folder removed afterwards.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the folder, creating parent folders.
    void write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // The names in a folder below it (itself by default) that begin with the
    // prefix: what a writer left beside its file under a temporary name.
    std::set<std::string> entries(const std::string& relativeFolder = ".", const std::string& prefix = "") const;

private:
    std::string path_;
    std::string previous_;
};

// Whole-file helpers for absolute or relative paths.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

} // namespace velyra::test
