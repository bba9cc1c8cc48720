#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// Misuse of an operation: raised before anything changes ("Already blinking", "No spectating now").
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A broken internal promise; carries the message and the (often empty) message meant for a user.
class AssertionError : public std::logic_error {
public:
    explicit AssertionError(const std::string& message, std::string userMessage = {})
        : std::logic_error(message), _userMessage(std::move(userMessage)) {}
    const std::string& UserMessage() const { return _userMessage; }

private:
    std::string _userMessage;
};

} // namespace Platform
