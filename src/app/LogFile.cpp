/*
 * Appends log lines to a file and keeps a running count of its bytes in `_size`. Both public
 * writers go through WriteText, which calls Rotate before a line that would pass the cap. A null
 * `_file` means no log: writes are then dropped silently until an Open succeeds.
 */
#include "app/LogFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace Quillmere::App {

LogFile::~LogFile() {
    if (_file != nullptr) {
        std::fclose(_file);
    }
}

Platform::Result<void> LogFile::Open(const fs::path& path, std::uintmax_t cap) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
    }
    // A folder that could not be made shows up here, as a failed open. The old file is closed only
    // after this succeeds, so a failed Open leaves the current log in use.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        return Platform::Failure{std::string(std::strerror(errno))};
    }
    if (_file != nullptr) {
        std::fclose(_file);
    }
    _file = file;
    _path = path;
    _cap = cap;
    // Appending continues an earlier run's file, so its bytes count towards the cap; an unreadable
    // size counts as 0.
    const std::uintmax_t size = fs::file_size(path, ec);
    _size = ec ? 0 : size;
    return {};
}

void LogFile::WriteRunHeader(const std::string& text) {
    WriteText("--- " + text + " ---\n");
}

void LogFile::Write(const Platform::LogLine& line) {
    WriteText((line.level == Platform::LogLevel::Warning ? "warning: " : "") + line.text + "\n");
}

void LogFile::WriteText(const std::string& text) {
    if (_file == nullptr) {
        return;
    }
    // With a cap of 100 and 90 bytes written, 10 more still fit and 11 rotate. An empty file is
    // never rotated, so a single text longer than the cap is written whole.
    if (_size > 0 && _size + text.size() > _cap) {
        Rotate();
        if (_file == nullptr) {
            return;
        }
    }
    std::fwrite(text.data(), 1, text.size(), _file);
    std::fflush(_file);
    _size += text.size();
}

void LogFile::Rotate() {
    std::fclose(_file);
    _file = nullptr;
    fs::path older = _path;
    older += ".1";
    std::error_code ec;
    fs::rename(_path, older, ec);
    if (ec && !_rotationFailed) {
        // Said once: the file starts over in place, so it stays under its cap all the same.
        _rotationFailed = true;
        std::cerr << "quillmere: cannot keep the log's older lines as " << older.string() << ": " << ec.message()
                  << "\n";
    }
    // "wb" empties whatever is still at the path, which is what restarts the file when the rename
    // failed.
    _file = std::fopen(_path.c_str(), "wb");
    _size = 0;
    if (_file == nullptr) {
        std::cerr << "quillmere: cannot write the log " << _path.string() << " any more: " << std::strerror(errno)
                  << "\n";
    }
}

bool ForTheTerminal(const Platform::LogLine& line) {
    if (line.level == Platform::LogLevel::Warning) {
        return true;
    }
    const std::string_view text = line.text;
    for (const std::string_view start :
         {"[Autoplay] ", "[Recorded] ", "[Runner] Stopped by ", "[Audio] No sound device"}) {
        // substr stops at the end of a shorter text, which then simply compares unequal.
        if (text.substr(0, start.size()) == start) {
            return true;
        }
    }
    return false;
}

} // namespace Quillmere::App
