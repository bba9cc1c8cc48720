# Included from the top CMakeLists.txt before src/ when QUILLMERE_FUZZ is on: everything built after it
# (engine, game, fuzz targets) carries libFuzzer's coverage counters and the sanitizers, so the fuzzer
# sees into the readers and a fault anywhere under them stops the run.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "QUILLMERE_FUZZ needs clang (libFuzzer is part of clang's runtime); this build uses "
    "${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}). Configure with `cmake --preset fuzz`, "
    "or pass -DCMAKE_CXX_COMPILER=clang++-14 in a fresh build folder.")
endif()

set(QUILLMERE_FUZZ_SANITIZERS address,undefined,float-cast-overflow)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,${QUILLMERE_FUZZ_SANITIZERS}")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,${QUILLMERE_FUZZ_SANITIZERS}")
check_cxx_source_compiles([[
  #include <cstddef>
  #include <cstdint>
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]] QUILLMERE_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT QUILLMERE_HAVE_LIBFUZZER)
  message(FATAL_ERROR
    "QUILLMERE_FUZZ: ${CMAKE_CXX_COMPILER} cannot link a libFuzzer program with "
    "-fsanitize=fuzzer,${QUILLMERE_FUZZ_SANITIZERS} (Debian: install libclang-rt-14-dev).")
endif()

# A sanitizer report must end the input's run, or the fuzzer never hears of it.
add_compile_options(-fsanitize=fuzzer-no-link,${QUILLMERE_FUZZ_SANITIZERS} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -O1 -g)
add_link_options(-fsanitize=${QUILLMERE_FUZZ_SANITIZERS})
