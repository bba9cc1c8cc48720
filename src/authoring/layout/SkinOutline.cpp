/*
 * Takes the face's outline out of an SVG picture as a list of points. SkinOutline finds the first
 * path element filled with url(#skin) and gives its `d` text to PathPoints, which splits it into
 * tokens and has PathWalk turn them into points, cutting curves into short straight steps. Closed
 * then drops repeated points, so callers get a ring of at least three points whose last does not
 * repeat the first. A PathWalk serves for one walk, as Points moves its result out.
 */
#include "authoring/layout/SkinOutline.h"

#include "authoring/layout/LevelLayout.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace Quillmere::Authoring::LayoutParts {

namespace {

// Points closer than this are one point of the outline.
constexpr double kSamePoint = 1e-6;

std::vector<std::string> PathTokens(const std::string& d) {
    // Whatever lies between matches, such as spaces and commas, is passed over, and a minus sign
    // starts a new number: "M10,20L30-5" gives M, 10, 20, L, 30, -5.
    static const std::regex token(R"([MLQCZ]|-?\d+(?:\.\d+)?)");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), token); it != std::sregex_iterator(); ++it) {
        tokens.push_back(it->str());
    }
    return tokens;
}

void Quadratic(P from, P control, P to, int steps, std::vector<P>& pts) {
    // Starts at 1 because `from` is already in `pts` as the end of the previous command; the last
    // step has t = 1 and lands on `to`. Halfway, coordinates 0, 10, 20 weigh in as 0.25 * 0 + 0.5
    // * 10 + 0.25 * 20 = 10.
    for (int s = 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        auto at = [&](double a, double b, double f) { return std::pow(1 - t, 2) * a + 2 * (1 - t) * t * b + t * t * f; };
        pts.push_back({at(from.x, control.x, to.x), at(from.y, control.y, to.y)});
    }
}

void Cubic(P from, P c1, P c2, P to, int steps, std::vector<P>& pts) {
    // Leaves `from` out for the same reason as Quadratic. At t = 0.5 the four points weigh 1/8,
    // 3/8, 3/8 and 1/8.
    for (int s = 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        auto at = [&](double a, double b, double c, double f) {
            return std::pow(1 - t, 3) * a + 3 * std::pow(1 - t, 2) * t * b + 3 * (1 - t) * t * t * c + std::pow(t, 3) * f;
        };
        pts.push_back({at(from.x, c1.x, c2.x, to.x), at(from.y, c1.y, c2.y, to.y)});
    }
}

// Walks the tokens command by command; a command's letter may be left out when it repeats.
class PathWalk {
public:
    // `file` is kept by reference and must outlive the walk.
    PathWalk(std::vector<std::string> tokens, const std::string& file, int steps)
        : _tokens(std::move(tokens)), _file(file), _steps(steps) {}

    std::vector<P> Points() {
        while (_i < _tokens.size()) {
            // A number matches no letter here, so the command before it stays in force and takes
            // the numbers as its next set.
            if (std::string("MLQCZ").find(_tokens[_i][0]) != std::string::npos) {
                _cmd = _tokens[_i][0];
                ++_i;
                // Z takes no numbers, so it is finished here and never reaches Command. The start
                // point it adds is a repeat that Closed removes.
                if (_cmd == 'Z') {
                    _pts.push_back(_start);
                    _cur = _start;
                    continue;
                }
            }
            Command();
        }
        return std::move(_pts);
    }

private:
    void Command() {
        if (_cmd == 'M') {
            _cur = Take(2)[0];
            _start = _cur;
            _pts.push_back(_cur);
            // Further pairs after an M are lines: "M 0 0 5 5" starts at 0,0 and draws to 5,5.
            _cmd = 'L';
        } else if (_cmd == 'L') {
            _cur = Take(2)[0];
            _pts.push_back(_cur);
        } else if (_cmd == 'Q') {
            const auto v = Take(4);
            Quadratic(_cur, v[0], v[1], _steps, _pts);
            _cur = v[1];
        } else if (_cmd == 'C') {
            const auto v = Take(6);
            Cubic(_cur, v[0], v[1], v[2], _steps, _pts);
            _cur = v[2];
        } else {
            // Reached when a number comes before the first letter or straight after a Z. Nothing
            // has been taken yet, so `_i` still points at the offending token.
            throw LayoutError(fmt::format("{}: the skin's path has `{}` at token {}: only M, L, Q, C and Z are read",
                                          _file, _tokens[_i], _i));
        }
    }

    // `n` counts numbers, not points, and must be even: Take(6) gives the three points of a cubic
    // curve.
    std::vector<P> Take(size_t n) {
        if (_i + n > _tokens.size()) {
            throw LayoutError(_file + ": the skin's path ends in the middle of a command");
        }
        std::vector<P> out;
        for (size_t k = 0; k < n; k += 2) {
            out.push_back({std::strtod(_tokens[_i + k].c_str(), nullptr), std::strtod(_tokens[_i + k + 1].c_str(), nullptr)});
        }
        _i += n;
        return out;
    }

    std::vector<std::string> _tokens;
    const std::string& _file;
    int _steps;
    std::vector<P> _pts;
    size_t _i = 0;
    char _cmd = 0;
    P _cur;
    P _start;
};

// The outline with repeated points dropped and the closing point, when it repeats the first, too.
std::vector<P> Closed(const std::vector<P>& points, const std::string& svg) {
    std::vector<P> pts;
    for (const P q : points) {
        // Compares with the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once it has moved far enough.
        if (pts.empty() || Dist(q, pts.back()) > kSamePoint) {
            pts.push_back(q);
        }
    }
    if (pts.size() > 1 && Dist(pts.front(), pts.back()) < kSamePoint) {
        pts.pop_back();
    }
    // Fewer than three distinct points enclose no area.
    if (pts.size() < 3) {
        throw LayoutError(svg + ": the path filled with url(#skin) is not an outline");
    }
    return pts;
}

} // namespace

std::vector<P> PathPoints(const std::string& d, const std::string& file, int steps) {
    return PathWalk(PathTokens(d), file, steps).Points();
}

std::vector<P> SkinOutline(const std::filesystem::path& root, const std::string& svg) {
    std::ifstream in(root / svg, std::ios::binary);
    if (!in) {
        throw LayoutError(svg + ": cannot be read");
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Kept in a named string because the regex iterators and their matches point into it.
    const std::string text = buffer.str();
    // Group 1 is the path data and group 2 the attributes after it, so `d` must be the element's
    // first attribute and the fill must follow it. The `re` delimiter is needed because the
    // pattern itself contains a quote after a bracket.
    static const std::regex path(R"re(<path d="([^"]+)"([^>]*)>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].str().find("fill=\"url(#skin)\"") != std::string::npos) {
            return Closed(PathPoints((*it)[1].str(), svg), svg);
        }
    }
    throw LayoutError(svg + ": no path filled with url(#skin) to take the face's outline from");
}

} // namespace Quillmere::Authoring::LayoutParts
