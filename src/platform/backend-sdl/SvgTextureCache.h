#pragma once

#include "platform/backend-sdl/PictureBudget.h"
#include "platform/backend-sdl/PictureWorker.h"
#include "platform/backend-sdl/TexelDraw.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Platform::Sdl {

// Pictures of image files for one SDL renderer: what is kept is PictureBudget's to say, the
// background rasterising PictureWorker's; this makes what they finish into textures (or keeps their
// texels) and hands out what is held. An SVG is rasterised at the pixel size it is drawn
// at, so it stays sharp at any zoom; a bitmap is loaded once at its own size and scaled when drawn.
//
// A camera blend or a pulse changes a picture's size every frame, and rasterising every picture every
// frame stutters. So, unless `immediate`, a size not held yet is drawn from the nearest size held,
// scaled, while a worker thread rasterises it: at the end of each frame the sizes still wanted are
// handed to the worker, the most stretched first (what the worker had not begun and is no longer
// wanted is dropped), and what it finished becomes textures, up to `uploadBytesPerFrame` (a finished
// size of a picture the frame drew at other sizes only, a blend having moved on, is dropped). Each
// picture has a stand-in, at most `firstPixels` big: made by the worker ahead of the picture's first
// draw when it is named to Prepare, else at once by that draw, which then wants its size from the
// worker like any other.
//
// A finished picture larger than `bandBytes` becomes textures of whole rows (bands), a few a frame,
// and is drawn from the size it replaces until every band is made: making one large texture at once
// (the memory SDL clears for it and fills) costs a frame more than a frame has to spare.
//
// Memory is capped in bytes: past the cap the textures used longest ago go first, never one drawn in
// the current frame; at the frame's end, and when `immediate` also before each rasterisation. Stand-ins
// are kept beyond the cap (one a picture, at most `firstPixels` pixels for each the game has): a picture
// drawn again after its sizes were released shows its stand-in while its size is made, instead of
// rasterising in the frame.
class SvgTextureCache {
public:
    struct Options {
        // Every size rasterised when asked for, on the calling thread: the same pixels every run
        // (screenshots, tests).
        bool immediate = true;
        // Bytes (four a pixel) of textures kept beyond those drawn in the current frame.
        int64_t maxBytes = int64_t{16} << 20;
        // Not immediate: the largest first rasterisation of a picture, in pixels.
        int64_t firstPixels = 128 * 128;
        // Not immediate: bytes of finished rasterisations made into textures a frame, at most (at
        // least one picture or band a frame, whatever it weighs).
        int64_t uploadBytesPerFrame = int64_t{8} << 20;
        // Not immediate: a finished picture of more bytes than this becomes bands of at most this many
        // (at least a row each), so a frame takes in no more than uploadBytesPerFrame but for a
        // single band; 0: one texture a picture.
        int64_t bandBytes = 0;
        // Software drawing: pictures kept as their texels (Image::pixels), no textures made, and a
        // finished picture taken in whole (it costs no copy).
        bool texels = false;
    };

    // One size of a picture: its textures, bands of whole rows from the top, together width x height
    // texels (one band unless it was made in bands).
    struct Band {
        SDL_Texture* texture = nullptr;
        int y = 0;
        int height = 0;
    };
    using Box = PictureBox;
    struct FreeSurface {
        void operator()(SDL_Surface* s) const;
    };
    using Key = PictureKey;
    struct Image {
        int width = 0;
        int height = 0;
        // Where every pixel fully covers what is under it (drawn untinted and unfaded, it needs no
        // blending there): the whole picture, all of it but a partly covered edge texel row or column
        // (a drawing fitted into a size of another shape), or nothing.
        Box opaque;
        // Textures, or with Options::texels the texels themselves (RGBA32) and no bands.
        std::vector<Band> bands;
        std::unique_ptr<SDL_Surface, FreeSurface> pixels;
        // What it is held as.
        Key key;
        bool Opaque() const { return opaque == Box{0, 0, width, height}; }
    };

    SvgTextureCache(SDL_Renderer& renderer, Options options);
    explicit SvgTextureCache(SDL_Renderer& renderer) : SvgTextureCache(renderer, Options{}) {}
    ~SvgTextureCache();
    SvgTextureCache(const SvgTextureCache&) = delete;
    SvgTextureCache& operator=(const SvgTextureCache&) = delete;

    // Past this a rasterisation costs more memory than any screen can show; larger draws stretch it.
    static constexpr int MaxSide = 4096;
    // Past this a drawn side is refused: no screen shows it, and the renderer's own pixel arithmetic
    // would leave the range of an int.
    static constexpr float MaxDrawnSide = 1 << 20;

    // The picture `file` for drawing at `width` x `height` pixels (any floats): that size, or while it
    // waits, the nearest one held. Null when the file cannot be decoded or the size is beyond
    // MaxDrawnSide (or not a number); `error` then says why, once per file: a file that failed is not
    // tried again at any size. Valid until the next EndFrame.
    const Image* Get(const std::filesystem::path& file, float width, float height, std::string* error = nullptr);
    // The size of `file` held at `width` x `height` texels (0 x 0 for a bitmap), for looking at: nothing
    // is marked used or wanted. Null when not held.
    const Image* Held(const std::filesystem::path& file, int width, int height) const;
    // Software drawing: the texels of `image` made ready to blend onto `target`'s layout with
    // `tint` (TexelDraw.h), held with the image and counted in Bytes. Made the second time the same
    // picture and tint are asked for in this frame or the next, so a tint that changes every frame (a
    // fade) costs nothing to hold. Null when the image holds no texels or they are not made ready yet.
    const uint32_t* Ready(const Image& image, TexelTint tint, const TexelTarget& target);
    // Not immediate: the stand-in of an SVG that may be drawn soon is rasterised by the worker, after
    // the sizes wanted for the frames drawn. Nothing for a picture held or prepared already, a bitmap,
    // or when immediate. A file that cannot be decoded is left for its first Get to report.
    void Prepare(const std::filesystem::path& file);

    // Ends a frame: takes the worker's finished sizes (or bands of them), hands it those still waiting,
    // then releases what is over the cap.
    void EndFrame();
    // Blocks until the worker has nothing left to do (its results are taken at the next EndFrame).
    void WaitForBackground();

    int Size() const { return static_cast<int>(_entries.size()); }
    const PictureBudget& Budget() const { return _budget; }
    // Textures held: a band each.
    int BandCount() const;
    // Rasterisations and decodes done so far (cache misses).
    int Loads() const { return _loads; }
    // Pixel memory of the pictures held, at four bytes a pixel, and of what was made ready of them;
    // of it, stand-ins kept beyond the cap.
    int64_t Bytes() const { return _budget.Bytes(); }
    int64_t StandInBytes() const { return _budget.StandInBytes(); }
    // Prepared stand-ins not made yet.
    int Preparing() const { return static_cast<int>(_prepare.size()); }
    // Sizes asked for in this frame that were drawn from another size.
    int Waiting() const { return static_cast<int>(_waiting.size()); }
    // Rasterisations done by the worker so far (not counted in Loads).
    int BackgroundLoads() const { return _backgroundLoads; }
    // Pixel memory of the worker's pictures made into textures so far (bands as they are made).
    int64_t TakenBytes() const { return _takenBytes; }
    const Options& GetOptions() const { return _options; }

    static bool IsSvg(const std::filesystem::path& file);

private:
    // The texels made ready to blend with a tint, and the last tint asked for (Ready).
    struct Prepared {
        TexelTint tint;
        int layout = 0;
        std::vector<uint32_t> texels;
    };
    struct Entry {
        Image image;
        std::vector<Prepared> prepared; // the latest first
        TexelTint askedTint;
        int askedLayout = -1;
        uint64_t askedFrame = 0;
    };
    struct Wait {
        Key key;
        float stretch; // how far the size drawn is from the one wanted, as a ratio >= 1
    };
    // A finished picture being made into textures, band by band, over frames.
    struct Taking {
        PictureWorker::Job job;
        Key key; // what it will be held as
        SDL_Surface* surface;
        Image image; // the bands made so far
        int next = 0; // the first row not made yet
    };

    // Null with `error` set when the file cannot be decoded.
    Entry* Make(const Key& key, std::string& error);
    Entry* Insert(const Key& key, Image image, bool standIn);
    // Null with `error` set when the file cannot be decoded or made into textures.
    Entry* Load(const Key& key, std::string& error);
    // Texels mode: `surface` (the caller's no more) as `image`'s pixels, in RGBA32; false with `error`
    // set when it cannot be converted.
    static bool Keep(Image& image, SDL_Surface* surface, const std::string& file, std::string& error);
    // Rows [from, to) of `surface` as bands of at most BandRows, added to `image`; the surface stays the
    // caller's. False with `error` set (and nothing added) when a texture cannot be made.
    bool AddBands(Image& image, SDL_Surface* surface, int from, int to, const std::string& file, std::string& error);
    int BandRows(int width, int height) const;
    static void Destroy(Image& image);
    // Whether the frame drew the picture (its name among `drawn`) but not at this size, nor wants it.
    bool Superseded(const Key& key, const std::set<std::string>& drawn) const;
    void Hand(std::vector<Wait> wanted);
    void Collect();
    void Evict();
    // Reports `problem` through `error` the first time `file` has it.
    void TellOnce(std::set<std::string>& told, const std::string& file, const std::string& problem,
                  std::string* error);

    SDL_Renderer& _renderer;
    Options _options;
    PictureBudget _budget;
    int _loads = 0;
    std::map<Key, Entry> _entries;
    std::vector<Wait> _waiting;
    std::set<std::string> _broken;   // files that could not be decoded
    std::set<std::string> _tooLarge; // files asked for at a size beyond MaxDrawnSide, told once
    int _backgroundLoads = 0;
    int64_t _takenBytes = 0;
    std::deque<Taking> _taking; // oldest first
    std::vector<std::string> _prepare;   // stand-ins asked for ahead, not made yet, in the order asked
    std::set<std::string> _prepareAsked; // every file named to Prepare, so a second naming is nothing
    // Last: it stops before what it hands results to goes.
    PictureWorker _worker;
};

} // namespace Platform::Sdl
