/*
 * Sets two glibc malloc options through mallopt; without glibc both functions compile to nothing.
 */
#include "app/MallocSettings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Quillmere::App {

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void OneMallocArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace Quillmere::App
