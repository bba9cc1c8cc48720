#include "platform/prefs/PlayerPrefs.h"

#include "platform/core/Log.h"
#include "platform/json/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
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

// A key that `text` writes more than once, quoted, with each of its values in order.
struct RepeatedKey {
    std::string key;
    std::vector<std::string> values;
};

std::string Quoted(const std::string& key) {
    return nlohmann::json(Excerpt(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The keys of the top-level object of `text` (already known to parse) that it writes more than once.
std::vector<RepeatedKey> RepeatedKeys(const std::string& text) {
    using Event = nlohmann::json::parse_event_t;
    std::map<std::string, std::vector<std::string>> seen;
    std::vector<std::string> order;
    std::string current;
    const nlohmann::json::parser_callback_t note = [&](int depth, Event event, nlohmann::json& parsed) {
        if (depth != 1) {
            return true;
        }
        if (event == Event::key) {
            current = parsed.get<std::string>();
        } else if (event == Event::value || event == Event::object_end || event == Event::array_end) {
            std::vector<std::string>& values = seen[current];
            if (values.empty()) {
                order.push_back(current);
            }
            values.push_back(Excerpt(parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
        }
        return true;
    };
    const nlohmann::json whole = nlohmann::json::parse(text, note, false);
    (void)whole;
    std::vector<RepeatedKey> repeated;
    for (const std::string& key : order) {
        if (seen[key].size() > 1) {
            repeated.push_back({Quoted(key), std::move(seen[key])});
        }
    }
    return repeated;
}

// Reads the keys of `text` that hold 32-bit integers into `out`, and lists each other key in `dropped`.
// Returns why nothing at all can be read (not JSON, not an object), else empty.
std::string ParseValues(const std::string& text, std::map<std::string, int32_t>& out,
                        std::vector<DroppedKey>& dropped, std::vector<RepeatedKey>& repeated) {
    const Result<nlohmann::json, JsonProblem> document = ParseJsonText(text);
    if (!document) {
        return DocumentReason(document.Error());
    }
    if (!document->is_object()) {
        return "not a JSON object";
    }
    // The reader keeps a repeated key's last value, as JSON readers do; only the log tells of the others.
    if (document->size() > 0) {
        repeated = RepeatedKeys(text);
    }
    for (const auto& [key, value] : document->items()) {
        const std::string why = IntegerProblem(value);
        if (!why.empty()) {
            // Quoted as JSON writes it: any control character comes out escaped.
            dropped.push_back({Quoted(key), why});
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
    std::vector<std::filesystem::path> places{_file};
    // Saves through a link write beside its target.
    std::filesystem::path destination;
    bool exists = false;
    struct stat status {};
    std::string error;
    if (Destination(destination, exists, status, error) && destination != _file) {
        places.push_back(destination);
    }
    for (const std::filesystem::path& place : places) {
        std::filesystem::path tmp = place;
        tmp += ".tmp";
        if (_files->Remove(tmp.c_str()) == 0) {
            Report(fmt::format("[Prefs] Removed {}, left by a save that was cut short", tmp.string()));
        } else if (errno != ENOENT && errno != ENOTDIR) {
            Report(fmt::format("[Prefs] Could not remove {}, left by a save that was cut short: {}", tmp.string(),
                               ErrorText(errno)));
        }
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

void PlayerPrefs::ReportMessage(const std::string& line) const {
    if (_log == nullptr) {
        return;
    }
    try {
        _log->Message(line);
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
        if (err == EACCES || err == EPERM) {
            // Nothing says it is broken: it only may not be read by us. Starting afresh would soon
            // write level 1 over it.
            _readRefused = true;
            Report(fmt::format("[Prefs] Could not read {}: open: {}; it is left as it is, and this run's "
                               "progress is not saved so nothing is written over it",
                               _file.string(), ErrorText(err)));
            return;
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
    std::vector<RepeatedKey> repeated;
    if (reason.empty()) {
        reason = ParseValues(text, _values, dropped, repeated);
        for (const RepeatedKey& r : repeated) {
            Report(fmt::format("[Prefs] {} holds {} {} times ({}); the last one counts, as JSON readers take it, "
                               "and the next save writes it once",
                               _file.string(), r.key, r.values.size(), fmt::join(r.values, ", ")));
        }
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
            if (_files->LinkStatus(candidate.c_str(), &st) == 0) {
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

bool PlayerPrefs::FlushDeferred() {
    if (_readRefused) {
        return false; // nothing is written this run, and each write was counted already
    }
    if (!_deferred) {
        return true;
    }
    // A failed save is not tried again each frame: the disk that refused it rarely mends that fast.
    if (_failures.count > 0 && (_clock ? _clock() : std::chrono::steady_clock::now()) < _nextTry) {
        return false;
    }
    return Save();
}

bool PlayerPrefs::Save() {
    if (_readRefused) {
        ++_failures.count; // told at the start; nothing is tried
        return false;
    }
    if (SaveOnce()) {
        if (_failures.count > 0) {
            ReportMessage(fmt::format("[Prefs] Saved {} again; {} saves could not be written before this one",
                                      _file.string(), std::exchange(_failures.count, 0)));
        }
        _unkeptToldOf = false;
        _deferred = false;
        if (!_afterSave) {
            return true;
        }
        try {
            _afterSave();
            return true;
        } catch (const std::exception& e) {
            Report(fmt::format("[Prefs] Could not save {}: {}", _file.string(), e.what()));
        } catch (...) {
            Report(fmt::format("[Prefs] Could not save {}: unknown error", _file.string()));
        }
    }
    // The values wait in memory for the next save, or for a retry from FlushDeferred.
    ++_failures.count;
    _retryDelay = _failures.count == 1
                      ? std::chrono::steady_clock::duration(FirstRetryDelay)
                      : std::min<std::chrono::steady_clock::duration>(_retryDelay * 2, LongestRetryDelay);
    _nextTry = (_clock ? _clock() : std::chrono::steady_clock::now()) + _retryDelay;
    _deferred = true;
    return false;
}

PlayerPrefs::~PlayerPrefs() {
    if (_failures.count > 0) {
        Report(fmt::format("[Prefs] {} saves could not be written to {}; what changed since the last save that "
                           "went through is lost",
                           _failures.count, _file.string()));
    }
}

bool PlayerPrefs::SaveOnce() {
    try {
        return SaveFile();
    } catch (const std::exception& e) {
        if (_failures.count == 0) {
            Report(fmt::format("[Prefs] Could not save {}: {}", _file.string(), e.what()));
        }
    } catch (...) {
        if (_failures.count == 0) {
            Report(fmt::format("[Prefs] Could not save {}: unknown error", _file.string()));
        }
    }
    std::filesystem::path tmp = _file;
    tmp += ".tmp";
    _files->Remove(tmp.c_str());
    return false;
}

bool PlayerPrefs::Destination(std::filesystem::path& destination, bool& exists, struct stat& status,
                              std::string& error) const {
    destination = _file;
    for (int links = 0;; ++links) {
        if (_files->LinkStatus(destination.c_str(), &status) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                exists = false; // a first save, or a link to a name not yet there: the save makes it
                return true;
            }
            error = fmt::format("lstat {}: {}", destination.string(), ErrorText(errno));
            return false;
        }
        exists = true;
        if (!S_ISLNK(status.st_mode)) {
            return true;
        }
        if (links == MaxLinks) {
            error = fmt::format("follow the link {}: {}", _file.string(), ErrorText(ELOOP));
            return false;
        }
        char buffer[4096];
        const ssize_t n = _files->ReadLink(destination.c_str(), buffer, sizeof buffer);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
            error = fmt::format("read the link {}: {}", destination.string(), ErrorText(n < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        const std::filesystem::path target(std::string(buffer, static_cast<std::size_t>(n)));
        destination = target.is_absolute() ? target : destination.parent_path() / target;
    }
}

bool PlayerPrefs::SaveFile() {
    // Only the first failure of a run of them is told; the rest are counted.
    const auto tell = [&](const std::string& line) {
        if (_failures.count == 0) {
            Report(line);
        }
    };

    if (_unreadableInPlace) {
        struct stat st {};
        if (_files->LinkStatus(_file.c_str(), &st) != 0 && errno == ENOENT) {
            _unreadableInPlace = false; // someone removed it; nothing left to protect
        } else {
            std::filesystem::path target;
            std::string error;
            if (!MoveAside(target, error)) {
                tell(fmt::format("[Prefs] Could not save {}: move the unreadable file aside: {}", _file.string(), error));
                return false;
            }
            _setAside = target;
            _unreadableInPlace = false;
            Report(fmt::format("[Prefs] Kept the unreadable {} as {}", _file.string(), target.string()));
        }
    }

    // Where `prefs.json` is a link, its target is what is replaced, from beside it: replacing the link
    // would leave the target with old values and the player's setup undone.
    std::filesystem::path destination;
    bool hadFile = false;
    struct stat existing {};
    {
        std::string error;
        if (!Destination(destination, hadFile, existing, error)) {
            tell(fmt::format("[Prefs] Could not save {}: {}", _file.string(), error));
            return false;
        }
    }
    const bool linked = destination != _file;
    const std::filesystem::path folderPath =
        destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
    std::filesystem::path tmp = destination;
    tmp += ".tmp";
    const std::string tmpName = tmp.filename().string();
    const std::string fileName = destination.filename().string();
    const std::string saving =
        linked ? fmt::format("{} through its link to {}", _file.string(), destination.string()) : _file.string();

    bool tmpMade = false;
    const auto fail = [&](const std::string& step, const std::string& why) {
        tell(fmt::format("[Prefs] Could not save {}: {}: {}", saving, step, why));
        // Only a file this save made is taken away; where none was made there is nothing to report.
        if (tmpMade && _files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
            Report(fmt::format("[Prefs] Could not remove {}: {}; the next start removes it", tmp.string(),
                               ErrorText(errno)));
        }
        return false;
    };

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
        const int err = errno;
        if (linked && (err == EACCES || err == EROFS || err == EPERM)) {
            return fail(fmt::format("the target's folder {} cannot be written: open {}", folderPath.string(), tmpName),
                        ErrorText(err));
        }
        return fail("open " + tmpName, ErrorText(err));
    }
    tmpMade = true;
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
    bool swapped = false;
    if (hadFile && S_ISREG(existing.st_mode)) {
        if (_files->Exchange(tmp.c_str(), destination.c_str()) == 0) {
            swapped = true;
        } else if (errno != EINVAL && errno != ENOSYS) {
            return fail(fmt::format("swap {} with {}", tmpName, fileName), ErrorText(errno));
        }
    }
    if (!swapped && _files->Rename(tmp.c_str(), destination.c_str()) != 0) {
        return fail(fmt::format("rename {} to {}", tmpName, fileName), ErrorText(errno));
    }

    // Without this the swap itself may not survive a power loss.
    const auto failAfterSwap = [&](const std::string& step, const std::string& why) {
        tell(fmt::format("[Prefs] Could not save {}: {}: {}", saving, step, why));
        Restore(swapped, hadFile, destination, tmp);
        return false;
    };
    try {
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
        Restore(swapped, hadFile, destination, tmp);
        throw;
    }
    // The old file, under the temporary name. The save is durable already: a file left here is
    // removed at the next start.
    if (swapped && _files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        Report(fmt::format("[Prefs] Saved {}, but could not remove the old file left as {}: {}", saving, tmpName,
                           ErrorText(errno)));
    }
    return true;
}

void PlayerPrefs::Restore(bool swapped, bool hadFile, const std::filesystem::path& destination,
                          const std::filesystem::path& tmp) const {
    const std::string tmpName = tmp.filename().string();
    if (swapped) {
        if (_files->Exchange(tmp.c_str(), destination.c_str()) != 0) {
            Report(fmt::format("[Prefs] Could not put the previous {} back: swap with {}: {}; it holds the "
                               "values of the failed save",
                               destination.string(), tmpName, ErrorText(errno)));
        }
    } else if (hadFile) {
        // Renamed over, on a filesystem that cannot swap: the previous file is gone, and taking the new
        // one away too would lose both.
        Report(fmt::format("[Prefs] Could not put the previous {} back: this filesystem cannot swap files; it "
                           "holds the values of the failed save",
                           destination.string()));
        return;
    } else if (_files->Rename(destination.c_str(), tmp.c_str()) == 0) {
        // There was no file before: a failed save leaves none.
    } else {
        Report(fmt::format("[Prefs] Could not take back the new {}: rename to {}: {}; it holds the values of "
                           "the failed save",
                           destination.string(), tmpName, ErrorText(errno)));
        return;
    }
    if (_files->Remove(tmp.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        Report(fmt::format("[Prefs] Could not remove {}: {}; the next start removes it", tmp.string(),
                           ErrorText(errno)));
    }
}

} // namespace Platform
