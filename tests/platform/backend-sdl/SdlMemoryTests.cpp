#include "platform/backend-sdl/SdlMemory.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(__linux__)

uintptr_t PageOf(const void* block) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return (reinterpret_cast<uintptr_t>(block) - 16) / page * page;
}

// A block in a mapping of its own begins 16 bytes into a page.
bool OwnMapping(const void* block) { return PageOf(block) == reinterpret_cast<uintptr_t>(block) - 16; }

// Whether the page a freed block began in is still the process's.
bool StillMapped(const void* block) {
    return msync(reinterpret_cast<void*>(PageOf(block)), 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

bool Filled(const void* block, size_t bytes, unsigned char value) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i) {
        if (p[i] != value) {
            return false;
        }
    }
    return true;
}

// What the child checks; the first that fails names itself on stderr and sets the exit code.
int CheckBlocks() {
    constexpr size_t Threshold = 64 * 1024;
    if (!Platform::Sdl::MapLargeSdlBlocks(Threshold)) {
        std::fprintf(stderr, "refused in a process where SDL had allocated nothing\n");
        return 1;
    }
    void* small = SDL_malloc(100);
    void* large = SDL_malloc(Threshold);
    void* zeroed = SDL_calloc(Threshold / 8, 8);
    if (small == nullptr || large == nullptr || zeroed == nullptr) {
        return 2;
    }
    if (!OwnMapping(large) || !OwnMapping(zeroed) || !Filled(zeroed, Threshold, 0)) {
        std::fprintf(stderr, "blocks from the threshold up mapped, calloc's zeroed\n");
        return 3;
    }
    std::memset(small, 7, 100);
    // Grown past the threshold, then shrunk below it: the bytes move with it.
    void* grown = SDL_realloc(small, 3 * Threshold);
    if (grown == nullptr || !OwnMapping(grown) || !Filled(grown, 100, 7) || !StillMapped(small)) {
        std::fprintf(stderr, "a small block grown past the threshold keeps its bytes in a mapping; the "
                             "small one it was stays with malloc\n");
        return 4;
    }
    std::memset(grown, 9, 3 * Threshold);
    void* shrunk = SDL_realloc(grown, 1000);
    if (shrunk == nullptr || !Filled(shrunk, 1000, 9) || StillMapped(grown)) {
        std::fprintf(stderr, "a mapped block shrunk below the threshold keeps its bytes; its mapping goes\n");
        return 5;
    }
    void* kept = SDL_realloc(shrunk, 2000);
    if (kept == nullptr || !Filled(kept, 1000, 9)) {
        return 6;
    }
    // SDL's own users: a picture's surface (its pixels aligned within the block) goes back when freed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return 7;
    }
    void* pixels = surface->pixels;
    SDL_FreeSurface(surface);
    SDL_free(large);
    if (StillMapped(pixels) || StillMapped(large)) {
        std::fprintf(stderr, "a freed mapped block is unmapped\n");
        return 8;
    }
    SDL_free(zeroed);
    SDL_free(kept);
    SDL_free(nullptr);
    return 0;
}

TEST(SdlMemory, LargeBlocksGetMappingsOfTheirOwnAndKeepTheirBytesAcrossRealloc) {
    // A child of its own: SDL must not have allocated anything before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(CheckBlocks()), ::testing::ExitedWithCode(0), "");
}

TEST(SdlMemory, RefusedOnceSdlHasAllocated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto refused = [] {
        void* before = SDL_malloc(10);
        const bool set = Platform::Sdl::MapLargeSdlBlocks(1024);
        SDL_free(before); // still the allocator that made it
        return set ? 1 : 0;
    };
    EXPECT_EXIT(std::_Exit(refused()), ::testing::ExitedWithCode(0), "");
}

#endif

} // namespace
