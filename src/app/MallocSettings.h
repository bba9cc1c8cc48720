#pragma once

namespace Quillmere::App {

// Pictures come and go by the megabyte (rasterised, copied into a texture, evicted). glibc raises its
// mmap threshold to the largest block freed so far, so after the first picture every later one is
// carved from the heap, where the pages of freed pictures mostly stay with the process: a headless
// level with screenshots held 30 MB more than it ever had in use. A fixed threshold keeps blocks this
// big in mappings of their own, handed back to the system when freed. The price is their pages faulted
// in anew each time; a window pays it in its frames (on Mesa's llvmpipe every texture upload is such a
// block: in bench_render steady frames about 0.2 ms dearer, the dearest blend frame 2 to 3 ms), so
// only headless runs and a window SDL draws in software take it. There our own passes draw, from the
// worker's texels, and no block that big is made in a frame: the level's steady frame costs the same
// (bench_render, 0.474 / 0.481 ms with glibc's own threshold, 0.477 / 0.478 with this), and a level
// won in the window peaks 10 MB lower.
void KeepLargeBlocksOutOfTheHeap();

// glibc gives each thread that allocates an arena of its own, up to eight a core: the threads that
// read prefabs and the picture worker each held one, whose free slack stays with the process (2.5 MB
// of a headless level's 34 MB, 3 MB of a window's). One arena for all: its lock costs a scene load's
// parallel reads about 0.2 ms of its frame, and nothing measurable in the frames that draw. Called
// before any thread starts.
void OneMallocArena();

} // namespace Quillmere::App
