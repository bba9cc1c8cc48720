#pragma once

#include <cstddef>

namespace Platform::Sdl {

// From now on every block of at least `threshold` bytes that SDL, SDL_image, SDL_ttf or SDL_mixer
// allocates (pictures rasterised, surfaces, decoded sounds) lives in a mapping of its own, handed back
// to the system when freed. glibc's own threshold rises to the largest block freed so far, after which
// pictures are carved from a heap whose freed pages mostly stay with the process; setting that
// threshold for the whole process instead would reach the OpenGL driver's texture uploads too, which
// then pay their page faults in the frame. Smaller blocks go to malloc as before.
//
// Only before SDL has allocated anything (first thing in main): false, and nothing changed, when it
// has, or where this is not done (other than Linux, the browser).
bool MapLargeSdlBlocks(size_t threshold);

} // namespace Platform::Sdl
