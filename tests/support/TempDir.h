#pragma once

#include <filesystem>
#include <string>

namespace Testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "quillmere-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    // Writes `text` to Path()/relative, making folders as needed; returns the full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path _path;
};

} // namespace Testing
