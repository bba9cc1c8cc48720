// SDL_image's SVG loader (IMG_svg.c, 2.6.3) with its nanosvg, built the way it builds them: the C
// runtime swapped for SDL's, the same parse at 96 dpi and the same fitting.

#include "fuzz/Rasteriser.h"

#include <SDL.h>

#ifdef QUILLMERE_NANOSVG
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The renames must come after the standard headers, or the declarations in those would be renamed
// too, and before nanosvg.h, whose code they redirect. Names the C library may already define as
// macros are undefined first.
#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
// SDL_strlcpy ends the copy with a zero within the given size, where strncpy can leave a full
// buffer unterminated.
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll
#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
// Keeps nanosvg's functions private to this file, so they cannot clash at link time with another
// copy.
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"
#else
#include <SDL_image.h>
#endif

namespace Fuzzing {

bool RasteriserInstrumented() {
#ifdef QUILLMERE_NANOSVG
    return true;
#else
    return false;
#endif
}

std::string RasteriseSvg(const std::string& text, int side) {
#ifdef QUILLMERE_NANOSVG
    // nanosvg writes into the text it parses, as SDL_image hands it a copy.
    char* data = static_cast<char*>(SDL_malloc(text.size() + 1));
    SDL_memcpy(data, text.data(), text.size());
    // The parser reads up to a zero byte, hence the extra byte allocated; a zero inside the text
    // ends the picture there.
    data[text.size()] = '\0';
    NSVGimage* image = nsvgParse(data, "px", 96.0f);
    // The parsed image keeps no pointers into the text, so the buffer can go before the image is
    // used.
    SDL_free(data);
    // Both sides are divisors in the scale below, so a zero must not get past here.
    if (image == nullptr || image->width <= 0.0f || image->height <= 0.0f) {
        if (image != nullptr) {
            nsvgDelete(image);
        }
        return "Couldn't parse SVG image";
    }
    NSVGrasterizer* rasterizer = nsvgCreateRasterizer();
    // The smaller ratio keeps both sides inside the box: a 96x48 image with side 48 gets min(0.5,
    // 1) = 0.5 and a 48x24 surface.
    const float scale = SDL_min(static_cast<float>(side) / image->width, static_cast<float>(side) / image->height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(SDL_ceilf(image->width * scale)),
                                                          static_cast<int>(SDL_ceilf(image->height * scale)), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        nsvgDeleteRasterizer(rasterizer);
        nsvgDelete(image);
        return SDL_GetError();
    }
    nsvgRasterize(rasterizer, image, 0.0f, 0.0f, scale, static_cast<unsigned char*>(surface->pixels), surface->w,
                  surface->h, surface->pitch);
    nsvgDeleteRasterizer(rasterizer);
    nsvgDelete(image);
    SDL_FreeSurface(surface);
    return {};
#else
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* surface = rw == nullptr ? nullptr : IMG_LoadSizedSVG_RW(rw, side, side);
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not the load
    // worked.
    if (rw != nullptr) {
        SDL_RWclose(rw);
    }
    if (surface == nullptr) {
        return SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return {};
#endif
}

} // namespace Fuzzing
