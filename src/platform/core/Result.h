#pragma once

#include "platform/core/Errors.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace Platform {

// Why an operation failed, on its way into a Result of any value type: `return Failure{why};`.
template <class E = std::string>
struct Failure {
    E error;
};
template <class E>
Failure(E) -> Failure<E>;
Failure(const char*) -> Failure<std::string>;

// What an operation that can fail for a reason its caller must handle gives back: the value, or the
// error that says why not (a message ready to print, unless E says more). A broken file, a folder
// that cannot be made, a refused option are answered this way; misuse still throws. Asking a failure
// for its value, or a success for its error, is misuse: InvalidOperationError.
template <class T, class E = std::string>
class Result {
public:
    Result(T value) : _outcome(std::in_place_index<0>, std::move(value)) {} // NOLINT(google-explicit-constructor)
    template <class F>
        requires std::is_constructible_v<E, F>
    Result(Failure<F> failure) // NOLINT(google-explicit-constructor)
        : _outcome(std::in_place_index<1>, std::move(failure.error)) {}

    bool Ok() const { return _outcome.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return Checked(*this); }
    const T& Value() const& { return Checked(*this); }
    T&& Value() && { return std::move(Checked(*this)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const E& Error() const {
        if (Ok()) {
            throw InvalidOperationError("A result that succeeded has no error");
        }
        return std::get<1>(_outcome);
    }

private:
    template <class Self>
    static auto& Checked(Self& self) {
        if (!self.Ok()) {
            throw InvalidOperationError("A result that failed has no value");
        }
        return std::get<0>(self._outcome);
    }

    std::variant<T, E> _outcome;
};

// An operation that gives nothing back but may fail: success, or the error.
template <class E>
class Result<void, E> {
public:
    Result() = default;
    template <class F>
        requires std::is_constructible_v<E, F>
    Result(Failure<F> failure) : _failed(true), _error(std::move(failure.error)) {} // NOLINT(google-explicit-constructor)

    bool Ok() const { return !_failed; }
    explicit operator bool() const { return Ok(); }

    const E& Error() const {
        if (!_failed) {
            throw InvalidOperationError("A result that succeeded has no error");
        }
        return _error;
    }

private:
    bool _failed = false;
    E _error{};
};

} // namespace Platform
