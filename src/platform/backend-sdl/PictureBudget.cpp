/*
 * Keeps account of picture sizes held in memory and picks those to release. Add, Grow and Remove
 * keep the byte totals in step with the map, while Use and Replaced set the frame stamps that
 * OverCap sorts by. OverCap only names sizes; the totals fall when the owner calls Remove for
 * them. EndFrame moves the frame on, and with it what counts as used now.
 */
#include "platform/backend-sdl/PictureBudget.h"

#include <algorithm>

namespace Platform::Sdl {

// 100 x 50 against 200 x 60 gives max(2, 1.2) = 2; the order of the two sizes makes no difference.
float Stretch(int w0, int h0, int w1, int h1) {
    const auto ratio = [](int a, int b) {
        return a > b ? static_cast<float>(a) / static_cast<float>(b) : static_cast<float>(b) / static_cast<float>(a);
    };
    return std::max(ratio(w0, w1), ratio(h0, h1));
}

void PictureBudget::Add(const PictureKey& key, int64_t bytes, bool standIn) {
    // Takes an earlier entry's bytes, extra included, out of the totals first, or they would be
    // counted twice.
    Remove(key);
    _held[key] = {bytes, 0, _frame, _frame, standIn};
    _bytes += bytes;
    if (standIn) {
        _standInBytes += bytes;
    }
}

void PictureBudget::Remove(const PictureKey& key) {
    const auto it = _held.find(key);
    if (it == _held.end()) {
        return;
    }
    _bytes -= it->second.bytes + it->second.extra;
    if (it->second.standIn) {
        _standInBytes -= it->second.bytes;
    }
    _held.erase(it);
}

void PictureBudget::Grow(const PictureKey& key, int64_t bytes) {
    if (const auto it = _held.find(key); it != _held.end()) {
        it->second.extra += bytes;
        _bytes += bytes;
    }
}

void PictureBudget::Use(const PictureKey& key, bool itself) {
    if (const auto it = _held.find(key); it != _held.end()) {
        it->second.lastUsed = _frame;
        if (itself) {
            it->second.lastItself = _frame;
        }
    }
}

void PictureBudget::Replaced(const PictureKey& key) {
    // Keys sort by file, then width, then height, so 0 x 0 comes before a file's other sizes and
    // the loop visits just that file's run.
    for (auto it = _held.lower_bound(PictureKey{key.file, 0, 0}); it != _held.end() && it->first.file == key.file;
         ++it) {
        Held& h = it->second;
        // A size last drawn as itself in frame 7 and stretched in frame 10 goes back to 7. One
        // added or drawn as itself in this frame keeps its stamp.
        if (!(it->first == key) && !h.standIn && h.lastUsed == _frame && h.lastItself != _frame) {
            h.lastUsed = h.lastItself;
        }
    }
}

bool PictureBudget::HoldsAny(const std::string& file) const {
    const auto it = _held.lower_bound(PictureKey{file, 0, 0});
    return it != _held.end() && it->first.file == file;
}

bool PictureBudget::Nearest(const PictureKey& key, PictureKey& found, float& stretch) const {
    bool any = false;
    for (auto it = _held.lower_bound(PictureKey{key.file, 0, 0}); it != _held.end() && it->first.file == key.file;
         ++it) {
        const float s = Stretch(key.width, key.height, it->first.width, it->first.height);
        // On a tie the smaller key stays. When nothing is held, `found` and `stretch` are left as
        // they were.
        if (!any || s < stretch) {
            found = it->first;
            stretch = s;
            any = true;
        }
    }
    return any;
}

std::set<std::string> PictureBudget::UsedFiles() const {
    std::set<std::string> used;
    for (const auto& [key, held] : _held) {
        if (held.lastUsed == _frame) {
            used.insert(key.file);
        }
    }
    return used;
}

std::vector<PictureKey> PictureBudget::OverCap() const {
    if (_bytes - (_keepStandIns ? _standInBytes : 0) <= _maxBytes) {
        return {};
    }
    std::vector<std::map<PictureKey, Held>::const_iterator> old;
    int64_t kept = _keepStandIns ? _standInBytes : 0;
    for (auto it = _held.begin(); it != _held.end(); ++it) {
        if (_keepStandIns && it->second.standIn) {
            continue;
        }
        if (it->second.lastUsed == _frame) {
            kept += it->second.bytes + it->second.extra;
        } else {
            old.push_back(it);
        }
    }
    // Sizes last used in the same frame stay in key order, so the choice is repeatable.
    std::stable_sort(old.begin(), old.end(),
                     [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    // What this frame used stays whatever it weighs; the cap is on what is kept besides.
    std::vector<PictureKey> out;
    int64_t bytes = _bytes;
    for (const auto& it : old) {
        if (bytes <= _maxBytes + kept) {
            break;
        }
        bytes -= it->second.bytes + it->second.extra;
        out.push_back(it->first);
    }
    return out;
}

} // namespace Platform::Sdl
