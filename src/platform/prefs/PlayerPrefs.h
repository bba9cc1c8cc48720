#pragma once

#include "platform/prefs/FileOps.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace Platform {

class Log;

// The player's persistent preferences: named 32-bit integers kept in one human-readable JSON file
// (`prefs.json` in the data folder). Writes change memory only; `Save` makes them durable.
//
// Durability contract: once `Save` has returned true, a crash or power loss at any later moment leaves
// a file holding that save or a later one, never a mix. A save writes `prefs.json.tmp`, flushes it,
// swaps it with `prefs.json` (or renames it there, where nothing is to be swapped or the filesystem
// cannot), flushes the folder and removes the old file, now under the temporary name. Any failing step
// makes the save fail; a failure after the swap swaps back (or takes a first file away), so a failed
// save leaves the previous file as it was. Only a filesystem that cannot swap, failing the folder
// flush, keeps the new file in place, and that is logged. Values stay in memory and wait as a deferred
// save: `FlushDeferred` tries again after 1 s, then 2, 4, ... up to 60 s between tries, while every
// `Save` (a new write) still tries at once. The first failure of a run of them is logged with the path
// and the reason; the rest are counted, and one line tells the count when a save goes through again or
// when the store ends ("N saves could not be written"). `ProgressKept` is false meanwhile.
//
// A `prefs.json` that is a symbolic link is saved through: the link's final target is replaced, its
// temporary file written beside it and its folder flushed; the link stays.
//
// A file that cannot be read (not JSON, not an object) is never overwritten: it is renamed aside
// (`prefs.json.bad-N`, first free N), the rename is logged with both paths, and play goes on from an empty
// store. A file with some keys that are not 32-bit integers is renamed aside the same way, but its other
// keys are kept (and written back by the next save); each dropped key is logged with why. A key written
// more than once keeps its last value, as JSON readers do, and the values passed over are logged; the
// next save writes it once.
//
// A file that may not be opened (permission denied) is no broken file: it is left as it is, the
// warning says why, and saves are refused for the whole run so nothing is written over it.
//
// A `prefs.json.tmp` found at start was left by a save cut short (the new file before the swap, or the
// old one after it): it is removed, and the removal logged.
class PlayerPrefs {
public:
    // Test seam: called instead of fsync(2) on the temporary file and on the folder.
    using SyncFunction = std::function<int(int fd)>;

    // Opens (creating the folder if needed) and loads `directory/prefs.json`. `log` may be null; `files`
    // must outlive the store.
    explicit PlayerPrefs(std::filesystem::path directory, Log* log = nullptr, FileOps& files = PosixFileOps());
    // Says how many saves could not be written, if the last one failed.
    ~PlayerPrefs();
    PlayerPrefs(PlayerPrefs&&) = default;
    PlayerPrefs& operator=(PlayerPrefs&&) = default;

    int32_t GetInt(const std::string& key) const; // 0 when missing
    void SetInt(const std::string& key, int32_t value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    // True when the values in memory are durable on disk.
    bool Save();
    // For values that a later start would write again the same way (a first run's defaults): they
    // need not be durable at once, so while saves are coalesced they wait for the next Save or
    // FlushDeferred (the runtime's end of frame), and a first run writes its file once instead of
    // once a default. Not coalescing (the default), it is Save.
    void SaveSoon();
    // Saves what SaveSoon (or a failed save) left waiting, unless a failed save's back-off is still
    // running; true when nothing is left waiting.
    bool FlushDeferred();
    void SetCoalesceSoonSaves(bool coalesce) { _coalesce = coalesce; }
    bool HasDeferredSave() const { return _deferred; }

    const std::filesystem::path& FilePath() const { return _file; }
    // The path the unreadable file was moved to (at load, or by the first save that could move it),
    // empty when the load was clean.
    const std::filesystem::path& SetAsidePath() const { return _setAside; }
    const std::map<std::string, int32_t>& Values() const { return _values; }

    // False while what the game has is not on disk and cannot be written: the last save failed, or the
    // file could not be read and is not to be written over.
    bool ProgressKept() const { return !_readRefused && _failures.count == 0; }
    // Saves that failed (or were refused) since the last one that went through.
    int FailedSaves() const { return _failures.count; }
    // For the one notice the player gets: due once each time progress stops being kept.
    bool UnkeptNoticeDue() const { return !ProgressKept() && !_unkeptToldOf; }
    void MarkUnkeptToldOf() { _unkeptToldOf = true; }

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The back-off's clock; steady_clock by default.
    void SetClockForTests(Clock clock) { _clock = std::move(clock); }

    void SetSyncFunctionForTests(SyncFunction sync) { _sync = std::move(sync); }
    // Runs after every save that returned true: where the folder is only a mirror of the real store
    // (the browser's IndexedDB), this is what carries the file there.
    void SetAfterSave(std::function<void()> afterSave) { _afterSave = std::move(afterSave); }

private:
    void RemoveLeftoverTemporary() const;
    void Load();
    void Report(const std::string& line) const;
    void ReportMessage(const std::string& line) const;
    bool SaveFile();
    bool SaveOnce();
    // Follows `prefs.json` through any links to the name a save replaces: false, with `error`, when a
    // name on the way cannot be looked at. `exists` tells whether that name is there, `status` its
    // lstat.
    bool Destination(std::filesystem::path& destination, bool& exists, struct stat& status, std::string& error) const;
    // Renames `_file` to the first free `prefs.json.bad-N`; false (with `error` filled) when it cannot.
    bool MoveAside(std::filesystem::path& target, std::string& error) const;
    int Sync(int fd, bool folder) const;
    // After the new file took the place of the old one (`swapped`: the old one is under the temporary
    // name), puts the old one back, or takes the new one away when there was none (`hadFile` false).
    void Restore(bool swapped, bool hadFile, const std::filesystem::path& destination,
                 const std::filesystem::path& tmp) const;

    // Past this many kept files something else is wrong; stop rather than fill the folder.
    static constexpr int MaxSetAsideFiles = 1000;
    static constexpr int MaxLinks = 40;
    static constexpr std::chrono::seconds FirstRetryDelay{1};
    static constexpr std::chrono::seconds LongestRetryDelay{60};

    // Moves as a count that the moved-from store no longer reports.
    struct FailureCount {
        int count = 0;
        FailureCount() = default;
        FailureCount(FailureCount&& other) noexcept : count(std::exchange(other.count, 0)) {}
        FailureCount& operator=(FailureCount&& other) noexcept {
            count = std::exchange(other.count, 0);
            return *this;
        }
    };

    std::filesystem::path _directory;
    std::filesystem::path _file;
    std::filesystem::path _setAside;
    Log* _log;
    FileOps* _files;
    SyncFunction _sync;
    std::function<void()> _afterSave;
    std::map<std::string, int32_t> _values;
    // The unreadable file could not be moved aside; saves refuse until it can, so it is never lost.
    bool _unreadableInPlace = false;
    // The file could not be opened for reading (permission): it is never written over.
    bool _readRefused = false;
    bool _coalesce = false;
    bool _deferred = false;
    FailureCount _failures;
    std::chrono::steady_clock::duration _retryDelay{};
    std::chrono::steady_clock::time_point _nextTry{};
    bool _unkeptToldOf = false;
    Clock _clock;
};

} // namespace Platform
