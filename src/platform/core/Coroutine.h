#pragma once

// The C++20 coroutine names, from <coroutine> or, in a libc++ that only has the Coroutines TS header
// (emscripten's, for the browser build), from <experimental/coroutine>. Using-declarations rather
// than our own declarations: clang looks the traits up in std and must find the same ones the TS
// header defines.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
