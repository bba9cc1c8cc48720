# The browser build (scripts/web): emscripten against the static prefix of Debian's sources.
# Everything C++ shares one exception mode (wasm exceptions: the engine catches, and emulated ones
# cost a frame almost three times its time) and may tail-call (the sequences' awaiters hand
# control straight to the next coroutine).
string(APPEND CMAKE_CXX_FLAGS " -fwasm-exceptions -mtail-call")
# The coroutine names come from the TS header there (platform/core/Coroutine.h), which clang 14 flags.
string(APPEND CMAKE_CXX_FLAGS " -Wno-deprecated-experimental-coroutine")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fwasm-exceptions -mtail-call")
set(QUILLMERE_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QUILLMERE_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# A static install exports only the -static targets of SDL's satellite libraries.
find_package(SDL2 REQUIRED)
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  find_package(${lib} REQUIRED)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()

# The browser downloads the code before its first frame, and a frame's engine work is a fraction of
# a millisecond there: the game is built for size (most of the wasm is its own code), and the link's
# optimiser (wasm-opt) and the JavaScript minifier run for size too.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
