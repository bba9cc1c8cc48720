#pragma once

#include "platform/core/Log.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace Quillmere::App {

// The run's log in a file of capped size, appended to run after run: once a line would take the file
// past its cap, the file becomes FILE.1 (replacing the one before) and a new FILE begins, so the
// newest lines are always kept and the two together never hold much more than twice the cap. Lines
// are written as the terminal shows them (a warning as "warning: ...") and flushed one by one, so a
// crash loses none.
class LogFile {
public:
    static constexpr std::uintmax_t DefaultCap = std::uintmax_t{1} << 20; // 1 MB

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` to append, making its folder if need be, or says why it cannot.
    Platform::Result<void> Open(const std::filesystem::path& path, std::uintmax_t cap);
    bool IsOpen() const { return _file != nullptr; }
    const std::filesystem::path& Path() const { return _path; }
    // The line that opens a run's lines in the file, for a reader looking for where a run began.
    void WriteRunHeader(const std::string& text);
    void Write(const Platform::LogLine& line);

private:
    void WriteText(const std::string& text);
    void Rotate();

    std::filesystem::path _path;
    std::uintmax_t _cap = DefaultCap;
    std::uintmax_t _size = 0;
    std::FILE* _file = nullptr;
    bool _rotationFailed = false;
};

// Whether a line of the log is also for the terminal when the log goes to a file: warnings, and what a
// run prints on purpose: the bot's reports, what the recording devices played, why a run stopped, and
// that there is no sound.
bool ForTheTerminal(const Platform::LogLine& line);

} // namespace Quillmere::App
