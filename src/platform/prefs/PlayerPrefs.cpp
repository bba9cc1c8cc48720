#include "platform/prefs/PlayerPrefs.h"

#include "platform/core/Log.h"
#include "platform/json/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform {

namespace {

std::string ErrorText(int err) {
    return std::system_category().message(err);
}

// Closes on every exit path, including exceptions thrown by the sync seam.
class FileHandle {
public:
    FileHandle(FileOps& files, int fd) : _files(files), _fd(fd) {}
    ~FileHandle() {
        if (_fd >= 0) {
            _files.Close(_fd);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const { return _fd; }
    int Release() { return std::exchange(_fd, -1); }

private:
    FileOps& _files;
    int _fd;
};

// Parse messages quote the input, which may be any bytes; keep the log line printable.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            out += fmt::format("\\x{:02x}", byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Why the whole of `text` cannot be read, with the place in it.
std::string DocumentReason(const JsonProblem& problem) {
    if (problem.kind == JsonProblem::Kind::Syntax) {
        return fmt::format("parse error at line {}, column {}: {}", problem.at.line, problem.at.column,
                           Printable(problem.detail));
    }
    return fmt::format("{} at line {}, column {}", Printable(problem.What()), problem.at.line, problem.at.column);
}

// Empty when `value` is a 32-bit integer, else why not.
std::string IntegerProblem(const nlohmann::json& value) {
    const std::string found = Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!value.is_number_integer()) {
        return fmt::format("not an integer (found {})", found);
    }
    constexpr auto Lowest = std::numeric_limits<int32_t>::min();
    constexpr auto Highest = std::numeric_limits<int32_t>::max();
    const bool inRange = value.is_number_unsigned()
                             ? value.get<uint64_t>() <= static_cast<uint64_t>(Highest)
                             : value.get<int64_t>() >= Lowest && value.get<int64_t>() <= Highest;
    return inRange ? std::string{} : fmt::format("outside the 32-bit integer range (found {})", found);
}

// A key of the file that was not read, quoted, and why.
struct DroppedKey {
    std::string key;
    std::string why;
};

// Reads the keys of `text` that hold 32-bit integers into `out`, and lists each other key in `dropped`.
// Returns why nothing at all can be read (not JSON, not an object), else empty.
std::string ParseValues(const std::string& text, std::map<std::string, int32_t>& out,
                        std::vector<DroppedKey>& dropped) {
    JsonProblem problem;
    const std::optional<nlohmann::json> document = ParseJsonText(text, problem);
    if (!document) {
        return DocumentReason(problem);
    }
    if (!document->is_object()) {
        return "not a JSON object";
    }
    for (const auto& [key, value] : document->items()) {
        const std::string why = IntegerProblem(value);
        if (!why.empty()) {
            // Quoted as JSON writes it: any control character comes out escaped.
            const std::string quoted =
                nlohmann::json(Excerpt(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            dropped.push_back({quoted, why});
            continue;
        }
        out[key] = static_cast<int32_t>(value.get<int64_t>());
    }
    return {};
}

} // namespace

PlayerPrefs::PlayerPrefs(std::filesystem::path directory, Log* log, FileOps& files)
    : _directory(std::move(directory)), _log(log), _files(&files) {
    std::error_code ec;
    std::filesystem::create_directories(_directory, ec);
    if (ec) {
        // Not fatal: play goes on from memory, and every save reports why it fails.
        Report(fmt::format("[Prefs] Could not create folder {}: {}", _directory.string(), ec.message()));
    }
    _file = _directory / "prefs.json";
    RemoveLeftoverTemporary();
    Load();
}

void PlayerPrefs::RemoveLeftoverTemporary() const {
    // Only a save writes it, and a save that returns has swapped it in and removed it, or removed it:
    // one found here was left by a save cut short (or whose removal failed), and holds either the file
    // that was about to replace the real one or the one it just replaced, never anything newer than a
    // confirmed save.
    std::filesystem::path tmp = _file;
    tmp += ".tmp";
    if (_files->Remove(tmp.c_str()) == 0) {
        Report(fmt::format("[Prefs] Removed {}, left by a save that was cut short", tmp.string()));
    } else if (errno != ENOENT && errno != ENOTDIR) {
        Report(fmt::format("[Prefs] Could not remove {}, left by a save that was cut short: {}", tmp.string(),
                           ErrorText(errno)));
    }
}

int32_t PlayerPrefs::GetInt(const std::string& key) const {
    const auto it = _values.find(key);
    return it == _values.end() ? 0 : it->second;
}

void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    _values[key] = value;
}

bool PlayerPrefs::HasKey(const std::string& key) const {
    return _values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    _values.erase(key);
}

void PlayerPrefs::Report(const std::string& line) const {
    if (_log == nullptr) {
        return;
    }
    // Reports come from inside Save, which must not throw.
    try {
        _log->Warning(line);
    } catch (...) {
    }
}

int PlayerPrefs::Sync(int fd, bool folder) const {
    errno = 0;
    const int result = _sync ? _sync(fd) : folder ? _files->SyncFolder(fd) : _files->Sync(fd);
    if (result != 0 && errno == 0) {
        errno = EIO;
    }
    return result;
}

void PlayerPrefs::Load() {
    _values.clear();
    _setAside.clear();
    _unreadableInPlace = false;

    std::string reason;
    std::string text;
    const int fd = _files->Open(_file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            return; // first run
        }
        reason = "open: " + ErrorText(err);
    } else {
        FileHandle file(*_files, fd);
        char buffer[4096];
        for (;;) {
            const ssize_t n = _files->Read(file.Get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                reason = "read: " + ErrorText(errno);
                break;
            }
            if (n == 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    std::vector<DroppedKey> dropped;
    if (reason.empty()) {
        reason = ParseValues(text, _values, dropped);
        if (reason.empty() && dropped.empty()) {
            return;
        }
    }

    // No folder sync here: if this rename is lost in a crash the bad file is simply back in place,
    // and the first save's folder sync makes both renames durable together.
    std::filesystem::path target;
    std::string error;
    const bool moved = MoveAside(target, error);
    if (moved) {
        _setAside = target;
    } else {
        _unreadableInPlace = true;
    }
    if (reason.empty()) {
        // Some keys read well and are kept; the file goes aside whole, so nothing of it is lost.
        for (const DroppedKey& d : dropped) {
            Report(fmt::format("[Prefs] Dropped {} from {}: {}", d.key, _file.string(), d.why));
        }
        const std::string kept = _values.size() == 1
                                     ? std::string("kept the 1 key that read well")
                                     : fmt::format("kept the {} keys that read well", _values.size());
        if (moved) {
            Report(fmt::format("[Prefs] Kept the original {} as {}; {}", _file.string(), target.string(), kept));
        } else {
            Report(fmt::format("[Prefs] Could not move {} aside ({}), so it is left in place and saves are refused "
                               "until it can be moved; {}",
                               _file.string(), error, kept));
        }
        return;
    }
    if (moved) {
        Report(fmt::format("[Prefs] Could not read {} ({}); kept it as {} and started from defaults",
                           _file.string(), reason, target.string()));
    } else {
        Report(fmt::format("[Prefs] Could not read {} ({}); could not move it aside ({}), so it is left in "
                           "place, saves are refused until it can be moved, and play started from defaults",
                           _file.string(), reason, error));
    }
}

bool PlayerPrefs::MoveAside(std::filesystem::path& target, std::string& error) const {
    for (int n = 1; n <= MaxSetAsideFiles; ++n) {
        std::filesystem::path candidate = _file;
        candidate += fmt::format(".bad-{}", n);
        // RENAME_NOREPLACE so an earlier kept file is never clobbered, even by a racing process.
        if (_files->RenameNoReplace(_file.c_str(), candidate.c_str()) == 0) {
            target = candidate;
            return true;
        }
        int err = errno;
        if (err == EEXIST) {
            continue;
        }
        if (err == EINVAL || err == ENOSYS) {
            // The filesystem lacks RENAME_NOREPLACE: check, then plain rename.
            struct stat st {};
            if (::lstat(candidate.c_str(), &st) == 0) {
                continue;
            }
            if (errno == ENOENT) {
                if (_files->Rename(_file.c_str(), candidate.c_str()) == 0) {
                    target = candidate;
                    return true;
                }
            }
            err = errno;
        }
        error = fmt::format("rename to {}: {}", candidate.string(), ErrorText(err));
        return false;
    }
    error = fmt::format("{0}.bad-1 to {0}.bad-{1} are all taken", _file.string(), MaxSetAsideFiles);
    return false;
}

void PlayerPrefs::SaveSoon() {
    if (_coalesce) {
        _deferred = true;
        return;
    }
    Save();
}

bool PlayerPrefs::FlushDeferred() { return !_deferred || Save(); }

bool PlayerPrefs::Save() {
    try {
        if (!SaveFile()) {
            return false;
        }
        _deferred = false;
        if (_afterSave) {
            _afterSave();
        }
        return true;
    } catch (const std::exception& e) {
        Report(fmt::format("[Prefs] Could not save {}: {}", _file.string(), e.what()));
    } catch (...) {
        Report(fmt::format("[Prefs] Could not save {}: unknown error", _file.string()));
    }
    std::filesystem::path tmp = _file;
    tmp += ".tmp";
    _files->Remove(tmp.c_str());
    return false;
}

bool PlayerPrefs::SaveFile() {
    std::filesystem::path tmp = _file;
    tmp += ".tmp";
    const std::string tmpName = tmp.filename().string();
    const std::string fileName = _file.filename().string();

    const auto fail = [&](const std::string& step, const std::string& why) {
        Report(fmt::format("[Prefs] Could not save {}: {}: {}", _file.string(), step, why));
        if (_files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
            Report(fmt::format("[Prefs] Could not remove {}: {}; the next start removes it", tmp.string(),
                               ErrorText(errno)));
        }
        return false;
    };

    if (_unreadableInPlace) {
        struct stat st {};
        if (::lstat(_file.c_str(), &st) != 0 && errno == ENOENT) {
            _unreadableInPlace = false; // someone removed it; nothing left to protect
        } else {
            std::filesystem::path target;
            std::string error;
            if (!MoveAside(target, error)) {
                return fail("move the unreadable file aside", error);
            }
            _setAside = target;
            _unreadableInPlace = false;
            Report(fmt::format("[Prefs] Kept the unreadable {} as {}", _file.string(), target.string()));
        }
    }

    std::string text;
    try {
        nlohmann::json document = nlohmann::json::object();
        for (const auto& [key, value] : _values) {
            document[key] = value;
        }
        text = document.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return fail("serialize", e.what());
    }

    FileHandle file(*_files, _files->Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        return fail("open " + tmpName, ErrorText(errno));
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = _files->Write(file.Get(), text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("write " + tmpName, ErrorText(errno));
        }
        if (n == 0) {
            return fail("write " + tmpName, "no progress");
        }
        written += static_cast<std::size_t>(n);
    }
    if (Sync(file.Get(), false) != 0) {
        return fail("sync " + tmpName, ErrorText(errno));
    }
    // A failed close can mean lost data on some filesystems; don't trust the file then.
    if (_files->Close(file.Release()) != 0) {
        return fail("close " + tmpName, ErrorText(errno));
    }

    // Swapped rather than renamed over, so that until the folder is flushed the old file is still at
    // hand to put back. Only a regular file is swapped: anything else in the way fails the rename.
    struct stat existing {};
    const bool hadFile = ::lstat(_file.c_str(), &existing) == 0;
    bool swapped = false;
    if (hadFile && S_ISREG(existing.st_mode)) {
        if (_files->Exchange(tmp.c_str(), _file.c_str()) == 0) {
            swapped = true;
        } else if (errno != EINVAL && errno != ENOSYS) {
            return fail(fmt::format("swap {} with {}", tmpName, fileName), ErrorText(errno));
        }
    }
    if (!swapped && _files->Rename(tmp.c_str(), _file.c_str()) != 0) {
        return fail(fmt::format("rename {} to {}", tmpName, fileName), ErrorText(errno));
    }

    // Without this the swap itself may not survive a power loss.
    const auto failAfterSwap = [&](const std::string& step, const std::string& why) {
        Report(fmt::format("[Prefs] Could not save {}: {}: {}", _file.string(), step, why));
        Restore(swapped, hadFile, tmp);
        return false;
    };
    try {
        const std::filesystem::path folderPath = _directory.empty() ? std::filesystem::path(".") : _directory;
        FileHandle folder(*_files, _files->Open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
        if (folder.Get() < 0) {
            return failAfterSwap("open folder", ErrorText(errno));
        }
        if (Sync(folder.Get(), true) != 0) {
            return failAfterSwap("sync folder", ErrorText(errno));
        }
        if (_files->Close(folder.Release()) != 0) {
            return failAfterSwap("close folder", ErrorText(errno));
        }
    } catch (...) {
        Restore(swapped, hadFile, tmp);
        throw;
    }
    // The old file, under the temporary name. The save is durable already: a file left here is
    // removed at the next start.
    if (swapped && _files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        Report(fmt::format("[Prefs] Saved {}, but could not remove the old file left as {}: {}", _file.string(),
                           tmpName, ErrorText(errno)));
    }
    return true;
}

void PlayerPrefs::Restore(bool swapped, bool hadFile, const std::filesystem::path& tmp) const {
    const std::string tmpName = tmp.filename().string();
    if (swapped) {
        if (_files->Exchange(tmp.c_str(), _file.c_str()) != 0) {
            Report(fmt::format("[Prefs] Could not put the previous {} back: swap with {}: {}; it holds the "
                               "values of the failed save",
                               _file.string(), tmpName, ErrorText(errno)));
        }
    } else if (hadFile) {
        // Renamed over, on a filesystem that cannot swap: the previous file is gone, and taking the new
        // one away too would lose both.
        Report(fmt::format("[Prefs] Could not put the previous {} back: this filesystem cannot swap files; it "
                           "holds the values of the failed save",
                           _file.string()));
        return;
    } else if (_files->Rename(_file.c_str(), tmp.c_str()) == 0) {
        // There was no file before: a failed save leaves none.
    } else {
        Report(fmt::format("[Prefs] Could not take back the new {}: rename to {}: {}; it holds the values of "
                           "the failed save",
                           _file.string(), tmpName, ErrorText(errno)));
        return;
    }
    if (_files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        Report(fmt::format("[Prefs] Could not remove {}: {}; the next start removes it", tmp.string(),
                           ErrorText(errno)));
    }
}

} // namespace Platform
