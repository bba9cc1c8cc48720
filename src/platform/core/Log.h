#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

enum class LogLevel { Message, Warning };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's log: plain lines, a message or a warning. Sinks run synchronously in the order they
// were added; the default sink of the game prints to standard output.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void Message(const std::string& text);
    void Warning(const std::string& text);

    // Returns an id for RemoveSink.
    int AddSink(Sink sink);
    void RemoveSink(int id);

    // Prints messages as they are and warnings as "warning: ..." to standard output.
    static void PrintToStdout(const LogLine& line);

private:
    void Write(LogLevel level, const std::string& text);

    struct Entry {
        int id;
        Sink sink;
    };
    std::vector<Entry> _sinks;
    int _nextId = 1;
};

// Records every line written to a log while it lives; for tests.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    std::vector<std::string> Messages() const;
    std::vector<std::string> Warnings() const;
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear() { _lines.clear(); }
    // Forgets the log without touching it, for when the log died first.
    void Detach() { _attached = false; }

private:
    Log& _log;
    int _id;
    bool _attached = true;
    std::vector<LogLine> _lines;
};

} // namespace Platform
