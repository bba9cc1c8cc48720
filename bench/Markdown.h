#pragma once

// A bench's figures written into a documentation page: `--markdown PAGE.md` (taken out of the
// arguments before the bench reads its own) replaces what lies between the page's two marker lines
//   <!-- figures NAME: begin -->
//   <!-- figures NAME: end -->
// with a line saying when, on how many cores and under what load (/proc/loadavg before and after
// the run) the figures were measured and by which command, then the bench's tables. A page without
// the markers is an error naming the page and the lines it lacks: nothing is appended anywhere.

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Bench {

class Page {
public:
    Page(int& argc, char** argv) : _load(LoadAverage()), _start(std::time(nullptr)) {
        _command = "./build/release/bench/" + std::filesystem::path(argv[0]).filename().string();
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--markdown" && i + 1 < argc) {
                _page = argv[++i];
                _command += " --markdown " + _page.string();
                continue;
            }
            _command += " " + arg;
            argv[kept++] = argv[i];
        }
        argc = kept;
        argv[argc] = nullptr;
    }

    bool Wanted() const { return !_page.empty(); }
    // Which of the page's sections the run writes (a bench with several cases names one per case).
    void Section(std::string name) { _section = std::move(name); }

    void Text(const std::string& paragraph) {
        EndTable();
        _body += paragraph + "\n\n";
    }
    void Header(const std::vector<std::string>& cells) {
        EndTable();
        Line(cells);
        std::string rule = "|";
        for (size_t i = 0; i < cells.size(); ++i) {
            rule += i == 0 ? "---|" : "---:|";
        }
        _body += rule + "\n";
        _inTable = true;
    }
    void Row(const std::vector<std::string>& cells) { Line(cells); }

    static std::string Fixed(double value, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }

    // Writes the section; returns false (having said why on stderr) when the page cannot take it.
    bool Write() {
        if (!Wanted()) {
            return true;
        }
        EndTable();
        try {
            Replace();
            std::printf("figures written into %s (%s)\n", _page.c_str(), _section.c_str());
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
    }

private:
    static std::string LoadAverage() {
        std::ifstream in("/proc/loadavg");
        std::string one, five, fifteen;
        if (!(in >> one >> five >> fifteen)) {
            return "unknown";
        }
        return one + " " + five + " " + fifteen;
    }

    void Line(const std::vector<std::string>& cells) {
        std::string line = "|";
        for (const std::string& c : cells) {
            line += " " + c + " |";
        }
        _body += line + "\n";
    }

    void EndTable() {
        if (_inTable) {
            _body += "\n";
            _inTable = false;
        }
    }

    std::string Stamp() const {
        char date[32];
        std::tm utc{};
        gmtime_r(&_start, &utc);
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
        return std::string("Measured ") + date + " on " + std::to_string(std::thread::hardware_concurrency()) +
               " cores, load average " + _load + " before and " + LoadAverage() +
               " after (`/proc/loadavg`: 1, 5, 15 minutes), by `" + _command + "`:";
    }

    void Replace() const {
        const std::string begin = "<!-- figures " + _section + ": begin -->";
        const std::string end = "<!-- figures " + _section + ": end -->";
        std::ifstream in(_page);
        if (!in) {
            throw std::runtime_error(_page.string() + ": cannot be read");
        }
        std::stringstream whole;
        whole << in.rdbuf();
        std::string text = whole.str();
        const auto from = text.find(begin);
        const auto to = from == std::string::npos ? std::string::npos : text.find(end, from);
        if (to == std::string::npos) {
            throw std::runtime_error(_page.string() + ": no section for these figures; put the lines \"" + begin +
                                     "\" and \"" + end + "\" where they go");
        }
        text.replace(from, to - from, begin + "\n" + Stamp() + "\n\n" + _body);
        const std::filesystem::path temporary = _page.string() + ".tmp";
        {
            std::ofstream out(temporary);
            out << text;
            if (!out.flush()) {
                throw std::runtime_error(temporary.string() + ": cannot be written");
            }
        }
        std::filesystem::rename(temporary, _page);
    }

    std::filesystem::path _page;
    std::string _section;
    std::string _command;
    std::string _body;
    std::string _load;
    std::time_t _start;
    bool _inTable = false;
};

} // namespace Bench
