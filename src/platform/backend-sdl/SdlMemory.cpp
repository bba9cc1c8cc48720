#include "platform/backend-sdl/SdlMemory.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#endif

namespace Platform::Sdl {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {

// Before every block handed out: what was asked for, and the length of its own mapping (0: from malloc).
// Sixteen bytes, so the block keeps malloc's alignment.
struct Head {
    size_t bytes;
    size_t mapped;
};
static_assert(sizeof(Head) == 16);

std::atomic<size_t> Threshold{0};

Head* HeadOf(void* block) { return static_cast<Head*>(block) - 1; }

void* Allocate(size_t size, bool zeroed) {
    if (size > SIZE_MAX - 2 * sizeof(Head) - 4096) {
        return nullptr;
    }
    Head* head = nullptr;
    if (size >= Threshold.load(std::memory_order_relaxed)) {
        static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t length = (size + sizeof(Head) + page - 1) / page * page;
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return nullptr;
        }
        head = static_cast<Head*>(p); // a fresh mapping is zeroed already
        head->mapped = length;
    } else {
        head = static_cast<Head*>(zeroed ? std::calloc(1, size + sizeof(Head)) : std::malloc(size + sizeof(Head)));
        if (head == nullptr) {
            return nullptr;
        }
        head->mapped = 0;
    }
    head->bytes = size;
    return head + 1;
}

void Free(void* block) {
    if (block == nullptr) {
        return;
    }
    Head* head = HeadOf(block);
    if (head->mapped != 0) {
        munmap(head, head->mapped);
    } else {
        std::free(head);
    }
}

void* SDLCALL Malloc(size_t size) { return Allocate(size, false); }

void* SDLCALL Calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        return nullptr;
    }
    return Allocate(count * size, true);
}

void* SDLCALL Realloc(void* block, size_t size) {
    if (block == nullptr) {
        return Allocate(size, false);
    }
    Head* head = HeadOf(block);
    if (head->mapped == 0 && size < Threshold.load(std::memory_order_relaxed)) {
        if (size > SIZE_MAX - sizeof(Head)) {
            return nullptr;
        }
        auto* grown = static_cast<Head*>(std::realloc(head, size + sizeof(Head)));
        if (grown == nullptr) {
            return nullptr;
        }
        grown->bytes = size;
        return grown + 1;
    }
    void* moved = Allocate(size, false);
    if (moved == nullptr) {
        return nullptr; // the old block stays the caller's, as realloc leaves it
    }
    std::memcpy(moved, block, std::min(size, head->bytes));
    Free(block);
    return moved;
}

void SDLCALL Release(void* block) { Free(block); }

} // namespace

bool MapLargeSdlBlocks(size_t threshold) {
    // A block SDL made with the functions it had would reach ours to be freed; SDL counts its blocks
    // only in builds that track them (-1 otherwise), so this is to be called before SDL is used at all.
    if (SDL_GetNumAllocations() > 0) {
        return false;
    }
    Threshold.store(std::max<size_t>(threshold, 1), std::memory_order_relaxed);
    return SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Release) == 0;
}

#else

bool MapLargeSdlBlocks(size_t) { return false; }

#endif

} // namespace Platform::Sdl
