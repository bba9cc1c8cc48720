#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Platform {

void Log::Message(const std::string& text) { Write(LogLevel::Message, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }

void Log::Write(LogLevel level, const std::string& text) {
    const LogLine line{level, text};
    // A sink may add or remove sinks; iterate over a copy.
    const auto sinks = _sinks;
    for (const auto& entry : sinks) {
        entry.sink(line);
    }
}

int Log::AddSink(Sink sink) {
    const int id = _nextId++;
    _sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    std::erase_if(_sinks, [id](const Entry& e) { return e.id == id; });
}

void Log::PrintToStdout(const LogLine& line) {
    if (line.level == LogLevel::Warning) {
        std::fputs("warning: ", stdout);
    }
    std::fputs(line.text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogCapture::LogCapture(Log& log) : _log(log) {
    _id = _log.AddSink([this](const LogLine& line) { _lines.push_back(line); });
}

LogCapture::~LogCapture() {
    if (_attached) {
        _log.RemoveSink(_id);
    }
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    for (const auto& l : _lines) {
        if (l.level == LogLevel::Message) {
            out.push_back(l.text);
        }
    }
    return out;
}

std::vector<std::string> LogCapture::Warnings() const {
    std::vector<std::string> out;
    for (const auto& l : _lines) {
        if (l.level == LogLevel::Warning) {
            out.push_back(l.text);
        }
    }
    return out;
}

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

int LogCapture::Count(const std::string& text) const {
    return static_cast<int>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

} // namespace Platform
