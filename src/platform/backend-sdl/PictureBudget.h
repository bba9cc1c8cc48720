#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Platform::Sdl {

// One size of a picture: its file and the texels made of it (0 x 0 for a bitmap, which has one).
struct PictureKey {
    std::string file;
    int width = 0;
    int height = 0;
    // Spelt out: the browser build's standard library has no three-way comparison of strings.
    friend bool operator<(const PictureKey& a, const PictureKey& b) {
        return std::tie(a.file, a.width, a.height) < std::tie(b.file, b.width, b.height);
    }
    friend bool operator==(const PictureKey& a, const PictureKey& b) {
        return a.file == b.file && a.width == b.width && a.height == b.height;
    }
};

// How far apart two sizes are, as a ratio >= 1 of the side that differs most.
float Stretch(int w0, int h0, int w1, int h1);

// Which sizes of pictures are kept, and which go: each held size's bytes and the frame it was last
// used in. Past `maxBytes` (not counting what the current frame used) the sizes used longest ago go
// first; stand-ins (one a picture) are kept beyond the cap when `keepStandIns`. Knows nothing of what
// a picture is made of: its owner makes and frees them.
class PictureBudget {
public:
    PictureBudget(int64_t maxBytes, bool keepStandIns) : _maxBytes(maxBytes), _keepStandIns(keepStandIns) {}

    // Held from now on, used in this frame; a size held already is replaced.
    void Add(const PictureKey& key, int64_t bytes, bool standIn);
    void Remove(const PictureKey& key);
    // Bytes held with a size besides its own (what was made of it), from now on.
    void Grow(const PictureKey& key, int64_t bytes);
    // `itself`: drawn at its own size; otherwise in place of a size not held yet (Replaced).
    void Use(const PictureKey& key, bool itself = true);
    // A size of `file` has come that the frame drew from others: those the frame drew only in its
    // place count as used when they were last drawn as themselves, so the cap may release them now
    // rather than a frame later. Stand-ins are kept as ever.
    void Replaced(const PictureKey& key);

    bool Holds(const PictureKey& key) const { return _held.count(key) != 0; }
    // Whether some size of `file` is held.
    bool HoldsAny(const std::string& file) const;
    // The held size of `key`'s file nearest `key`'s by ratio, and that ratio; false when none is.
    bool Nearest(const PictureKey& key, PictureKey& found, float& stretch) const;
    // The files of which some size was used in this frame.
    std::set<std::string> UsedFiles() const;

    // The sizes to release, oldest first, to come back under the cap; nothing used in this frame.
    std::vector<PictureKey> OverCap() const;
    // Rasterising every size when asked, a stand-in stands in for nothing: no longer kept.
    void KeepStandIns(bool keep) { _keepStandIns = keep; }
    void EndFrame() { ++_frame; }

    uint64_t Frame() const { return _frame; }
    int64_t Bytes() const { return _bytes; }
    int64_t StandInBytes() const { return _standInBytes; }
    int64_t MaxBytes() const { return _maxBytes; }
    int Size() const { return static_cast<int>(_held.size()); }

private:
    struct Held {
        int64_t bytes = 0; // its own
        int64_t extra = 0; // made of it
        uint64_t lastUsed = 0;
        uint64_t lastItself = 0; // the last frame that drew it at its own size
        bool standIn = false;
    };
    int64_t _maxBytes;
    bool _keepStandIns;
    uint64_t _frame = 0;
    int64_t _bytes = 0;
    int64_t _standInBytes = 0;
    std::map<PictureKey, Held> _held;
};

} // namespace Platform::Sdl
