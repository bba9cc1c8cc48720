#include "app/LevelLayout.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kLayouts = "layouts";
constexpr const char* kKit = "characters.json";

// Sorting orders: face below the resting hairs (they pick 0..200 at start), the highlight between
// them, bubble and photos above, the outline over them all, all below the barbers (1050..1100).
constexpr int kFaceOrder = -10;
constexpr int kHighlightOrder = -5;
constexpr int kOutlineOrder = 900; // over the hairs (0..199), under the barbers (1050..1100)
constexpr int kBubbleOrder = 500;
constexpr int kPhotoOrder = 600;

constexpr double kPieceWidth = 0.45; // a border piece, as in the level scene
constexpr double kPieceHeight = 0.3;
constexpr double kHairScale = 0.5;
constexpr double kInsectScale = 0.42;
constexpr double kPhotoScale = 0.3; // two photos fit between the top row of buttons and the reward
constexpr double kSpurStep = 0.4; // world units between the pieces of a spur
constexpr int kRingPieces = 28;
constexpr double kRingOutward = 0.12;
// The fence reaches this far beyond the ring: well past a barber's arm (1.0) from any pivot inside.
constexpr double kFenceReach = 3.0;
constexpr double kOutlineWidth = 0.1;
// World units kept clear between the outline and the hairs, unless a description says otherwise: the
// nearer the ring a hair grows, the likelier a clumsy landing on the border while cutting it.
constexpr double kDefaultMargin = 0.3;
constexpr double kLeastMargin = 0.15; // a hair nearer would lie under the ring's pieces
constexpr double kMostMargin = 1.0;
constexpr int kFewestHairs = 80;
constexpr int kMostHairs = 400;

// The layouts were first drawn with a Mersenne twister seeded from a whole number through
// init_by_array, and real numbers of 53 bits from two draws; keeping that generator keeps every
// shipped level what it is.
class Twister {
public:
    explicit Twister(uint32_t seed) {
        Init(19650218u);
        const uint32_t key = seed;
        int i = 1;
        for (int k = kN; k > 0; --k) {
            _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1664525u)) + key;
            if (++i >= kN) {
                _mt[0] = _mt[kN - 1];
                i = 1;
            }
        }
        for (int k = kN - 1; k > 0; --k) {
            _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
            if (++i >= kN) {
                _mt[0] = _mt[kN - 1];
                i = 1;
            }
        }
        _mt[0] = 0x80000000u;
        _next = kN;
    }

    double Real() {
        const uint32_t a = Next() >> 5;
        const uint32_t b = Next() >> 6;
        return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
    }
    double Uniform(double a, double b) { return a + (b - a) * Real(); }
    // A whole number in [0, n), drawing just enough bits and drawing again when too big.
    size_t Below(size_t n) {
        int bits = 0;
        while ((size_t{1} << bits) <= n) {
            ++bits;
        }
        for (;;) {
            const size_t r = Next() >> (32 - bits);
            if (r < n) {
                return r;
            }
        }
    }
    // An index picked by weight.
    size_t Weighted(const std::vector<double>& weights) {
        std::vector<double> cumulative;
        double sum = 0;
        for (double w : weights) {
            cumulative.push_back(sum += w);
        }
        const double x = Real() * cumulative.back();
        return static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end() - 1, x) - cumulative.begin());
    }

private:
    static constexpr int kN = 624;
    void Init(uint32_t s) {
        _mt[0] = s;
        for (int i = 1; i < kN; ++i) {
            _mt[i] = 1812433253u * (_mt[i - 1] ^ (_mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
        }
    }
    uint32_t Next() {
        if (_next >= kN) {
            for (int k = 0; k < kN; ++k) {
                const uint32_t y = (_mt[k] & 0x80000000u) | (_mt[(k + 1) % kN] & 0x7fffffffu);
                _mt[k] = _mt[(k + 397) % kN] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
            }
            _next = 0;
        }
        uint32_t y = _mt[_next++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }
    std::array<uint32_t, kN> _mt{};
    int _next = kN;
};

struct P {
    double x = 0;
    double y = 0;
};

double Dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Decimal rounding as the files have always been written: to the nearest, exact ties to even.
double Round(double v, int digits) { return std::strtod(fmt::format("{:.{}f}", v, digits).c_str(), nullptr); }

// A number as written: whole numbers stay whole, others are rounded to three places.
Json R3(const Json& v) { return v.is_number_float() ? Json(Round(v.get<double>(), 3)) : v; }
Json R3(double v) { return Round(v, 3); }

// --- reading the settings ---------------------------------------------------------------------------

struct Reader {
    std::string file;

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw LayoutError(file + ": '" + where + "': " + what);
    }
    const Json& At(const Json& o, const std::string& key, const std::string& where) const {
        if (!o.is_object() || !o.contains(key)) {
            Fail(where.empty() ? key : where + "." + key, "missing");
        }
        return o.at(key);
    }
    double Number(const Json& o, const std::string& key, const std::string& where = {}) const {
        const Json& v = At(o, key, where);
        if (!v.is_number()) {
            Fail(where.empty() ? key : where + "." + key, "must be a number");
        }
        return v.get<double>();
    }
    std::string Text(const Json& o, const std::string& key, const std::string& where = {}) const {
        const Json& v = At(o, key, where);
        if (!v.is_string()) {
            Fail(where.empty() ? key : where + "." + key, "must be text");
        }
        return v.get<std::string>();
    }
    // A list of `n` numbers (any count when n is 0).
    std::vector<double> Numbers(const Json& v, const std::string& where, size_t n) const {
        if (!v.is_array() || (n != 0 && v.size() != n)) {
            Fail(where, n == 0 ? "must be a list of numbers" : fmt::format("must be a list of {} numbers", n));
        }
        std::vector<double> out;
        for (const auto& x : v) {
            if (!x.is_number()) {
                Fail(where, "must hold numbers only");
            }
            out.push_back(x.get<double>());
        }
        return out;
    }
    const Json& Vector(const Json& o, const std::string& key, size_t n, const std::string& where = {}) const {
        const Json& v = At(o, key, where);
        Numbers(v, where.empty() ? key : where + "." + key, n);
        return v;
    }
};

Json ReadJson(const fs::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw LayoutError(name + ": cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw LayoutError(name + ": not JSON: " + e.what());
    }
}

struct Ellipse {
    double x, y, rx, ry;
};

struct Character {
    std::string name;
    std::string description;
    std::string data;
    std::string face, happy, highlight;
    Json facePosition;
    double faceScale = 1;
    std::vector<Ellipse> eyes;
    std::optional<P> nose;
    double mouthX = 0, mouthY = 0, mouthWidth = 0;
    P landing;
    Json hairColor;
};

struct HairKind {
    std::string name;
    std::string sprite;
    Json collider;
};

struct Kit {
    std::vector<HairKind> kinds;
    Json insects;
    Json bubblePosition;
    Json bubbleScale;
    bool bubbleFlip = false;
    Json cameraPosition;
    Json cameraSize;
    std::vector<std::pair<Json, Json>> photos; // position, rotation
    std::map<std::string, Character> characters;
};

Kit ReadKit(const fs::path& root, const std::string& name) {
    const Json doc = ReadJson(root / name, name);
    const Reader r{name};
    Kit kit;
    const Json& kinds = r.At(doc, "hairKinds", "");
    if (!kinds.is_object() || kinds.empty()) {
        r.Fail("hairKinds", "must name at least one kind");
    }
    for (const auto& [kind, v] : kinds.items()) {
        kit.kinds.push_back({kind, r.Text(v, "sprite", "hairKinds." + kind), r.Vector(v, "collider", 2, "hairKinds." + kind)});
    }
    kit.insects = r.At(doc, "insects", "");
    if (!kit.insects.is_array() || kit.insects.empty() ||
        !std::all_of(kit.insects.begin(), kit.insects.end(), [](const Json& x) { return x.is_string(); })) {
        r.Fail("insects", "must be a list of pictures");
    }
    const Json& bubble = r.At(doc, "bubble", "");
    kit.bubblePosition = r.Vector(bubble, "position", 2, "bubble");
    r.Number(bubble, "scale", "bubble");
    kit.bubbleScale = bubble.at("scale");
    kit.bubbleFlip = r.At(bubble, "flipX", "bubble").is_boolean() && bubble.at("flipX").get<bool>();
    const Json& shot = r.At(doc, "startShot", "");
    kit.cameraPosition = r.Vector(shot, "position", 3, "startShot");
    r.Number(shot, "size", "startShot");
    kit.cameraSize = shot.at("size");
    const Json& photos = r.At(doc, "photos", "");
    if (!photos.is_array()) {
        r.Fail("photos", "must be a list");
    }
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::string where = fmt::format("photos[{}]", i);
        r.Number(photos[i], "rotation", where);
        kit.photos.emplace_back(r.Vector(photos[i], "position", 2, where), photos[i].at("rotation"));
    }
    const Json& characters = r.At(doc, "characters", "");
    if (!characters.is_object()) {
        r.Fail("characters", "must be an object of characters by name");
    }
    for (const auto& [key, c] : characters.items()) {
        const std::string where = "characters." + key;
        Character ch;
        ch.name = key;
        ch.description = r.Text(c, "description", where);
        ch.data = r.Text(c, "data", where);
        const Json& art = r.At(c, "art", where);
        ch.face = r.Text(art, "face", where + ".art");
        ch.happy = r.Text(art, "happy", where + ".art");
        ch.highlight = r.Text(art, "highlight", where + ".art");
        ch.facePosition = r.Vector(c, "facePosition", 2, where);
        ch.faceScale = r.Number(c, "faceScale", where);
        if (ch.faceScale <= 0) {
            r.Fail(where + ".faceScale", "must be above 0");
        }
        const Json& eyes = r.At(c, "eyes", where);
        if (!eyes.is_array() || eyes.empty()) {
            r.Fail(where + ".eyes", "must list at least one eye");
        }
        for (size_t i = 0; i < eyes.size(); ++i) {
            const auto e = r.Numbers(eyes[i], fmt::format("{}.eyes[{}]", where, i), 4);
            ch.eyes.push_back({e[0], e[1], e[2], e[3]});
        }
        if (!r.At(c, "nose", where).is_null()) {
            const auto n = r.Numbers(c.at("nose"), where + ".nose", 2);
            ch.nose = P{n[0], n[1]};
        }
        const auto m = r.Numbers(r.At(c, "mouth", where), where + ".mouth", 3);
        ch.mouthX = m[0];
        ch.mouthY = m[1];
        ch.mouthWidth = m[2];
        const auto l = r.Numbers(r.At(c, "landing", where), where + ".landing", 2);
        ch.landing = {l[0], l[1]};
        ch.hairColor = r.Vector(c, "hairColor", 4, where);
        for (const auto& v : ch.hairColor) {
            if (v.get<double>() < 0 || v.get<double>() > 1) {
                r.Fail(where + ".hairColor", "must be four numbers from 0 to 1 (red, green, blue, alpha)");
            }
        }
        kit.characters.emplace(key, std::move(ch));
    }
    return kit;
}

struct Spur {
    double at;
    int depth;
};

struct Description {
    std::string root;
    uint32_t seed = 0;
    std::string character;
    double gap = 0;
    double margin = kDefaultMargin;
    std::set<std::string> zones;
    int insects = 0;
    std::vector<Spur> spurs;
    int tufts = 0;
    std::vector<double> weights; // by the kit's kinds, in their order
};

Description ReadDescription(const fs::path& root, const std::string& name, const Kit& kit) {
    const Json doc = ReadJson(root / name, name);
    const Reader r{name};
    Description d;
    d.root = r.Text(doc, "root");
    const double seed = r.Number(doc, "seed");
    if (seed < 0 || seed > 4294967295.0 || seed != std::floor(seed)) {
        r.Fail("seed", "must be a whole number from 0 to 4294967295");
    }
    d.seed = static_cast<uint32_t>(seed);
    d.character = r.Text(doc, "character");
    if (kit.characters.count(d.character) == 0) {
        r.Fail("character", "no character '" + d.character + "' in " + kLayouts + "/" + kKit);
    }
    d.gap = r.Number(doc, "gap");
    if (d.gap < 8) {
        r.Fail("gap", "must be at least 8 picture pixels");
    }
    if (doc.contains("margin")) {
        d.margin = r.Number(doc, "margin");
        if (d.margin < kLeastMargin || d.margin > kMostMargin) {
            r.Fail("margin", fmt::format("must be from {} to {} world units", kLeastMargin, kMostMargin));
        }
    }
    const Json& zones = r.At(doc, "zones", "");
    static const std::set<std::string> known{"all", "beard", "cheeks", "crown"};
    if (!zones.is_array() || zones.empty()) {
        r.Fail("zones", "must list where hair grows: all, beard, cheeks, crown");
    }
    for (const auto& z : zones) {
        if (!z.is_string() || known.count(z.get<std::string>()) == 0) {
            r.Fail("zones", "unknown zone " + z.dump() + " (all, beard, cheeks, crown)");
        }
        d.zones.insert(z.get<std::string>());
    }
    const double insects = r.Number(doc, "insects");
    if (insects < 0 || insects != std::floor(insects)) {
        r.Fail("insects", "must be a whole number");
    }
    d.insects = static_cast<int>(insects);
    const Json& spurs = r.At(doc, "spurs", "");
    if (!spurs.is_array()) {
        r.Fail("spurs", "must be a list");
    }
    for (size_t i = 0; i < spurs.size(); ++i) {
        const std::string where = fmt::format("spurs[{}]", i);
        const double at = r.Number(spurs[i], "at", where);
        const double depth = r.Number(spurs[i], "depth", where);
        if (at < 0 || at > 1) {
            r.Fail(where + ".at", "must be from 0 to 1");
        }
        if (depth < 1 || depth != std::floor(depth)) {
            r.Fail(where + ".depth", "must be a whole number of pieces, at least 1");
        }
        d.spurs.push_back({at, static_cast<int>(depth)});
    }
    const double tufts = r.Number(doc, "tufts");
    if (tufts < 0 || tufts != std::floor(tufts)) {
        r.Fail("tufts", "must be a whole number");
    }
    d.tufts = static_cast<int>(tufts);
    const Json& kinds = r.At(doc, "kinds", "");
    if (!kinds.is_object()) {
        r.Fail("kinds", "must give each hair kind's weight");
    }
    for (const auto& item : kinds.items()) {
        const std::string kind = item.key();
        const Json& w = item.value();
        if (std::none_of(kit.kinds.begin(), kit.kinds.end(), [&](const HairKind& k) { return k.name == kind; })) {
            r.Fail("kinds." + kind, "no such hair kind in " + std::string(kLayouts) + "/" + kKit);
        }
        if (!w.is_number() || w.get<double>() < 0) {
            r.Fail("kinds." + kind, "must be a weight of 0 or more");
        }
    }
    double total = 0;
    for (const auto& k : kit.kinds) {
        d.weights.push_back(kinds.contains(k.name) ? kinds.at(k.name).get<double>() : 0.0);
        total += d.weights.back();
    }
    if (total <= 0) {
        r.Fail("kinds", "some kind must weigh more than 0");
    }
    return d;
}

// --- outlines ------------------------------------------------------------------------------------------

// Points along an absolute M/L/Q/C/Z path, the curves cut into `steps` straight pieces.
std::vector<P> PathPoints(const std::string& d, const std::string& file, int steps = 12) {
    static const std::regex token(R"([MLQCZ]|-?\d+(?:\.\d+)?)");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), token); it != std::sregex_iterator(); ++it) {
        tokens.push_back(it->str());
    }
    std::vector<P> pts;
    size_t i = 0;
    char cmd = 0;
    P cur;
    P start;
    auto take = [&](size_t n) {
        if (i + n > tokens.size()) {
            throw LayoutError(file + ": the skin's path ends in the middle of a command");
        }
        std::vector<P> out;
        for (size_t k = 0; k < n; k += 2) {
            out.push_back({std::strtod(tokens[i + k].c_str(), nullptr), std::strtod(tokens[i + k + 1].c_str(), nullptr)});
        }
        i += n;
        return out;
    };
    while (i < tokens.size()) {
        if (std::string("MLQCZ").find(tokens[i][0]) != std::string::npos) {
            cmd = tokens[i][0];
            ++i;
            if (cmd == 'Z') {
                pts.push_back(start);
                cur = start;
                continue;
            }
        }
        if (cmd == 'M') {
            cur = take(2)[0];
            start = cur;
            pts.push_back(cur);
            cmd = 'L';
        } else if (cmd == 'L') {
            cur = take(2)[0];
            pts.push_back(cur);
        } else if (cmd == 'Q') {
            const auto v = take(4);
            const P c = v[0];
            const P e = v[1];
            for (int s = 1; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                auto at = [&](double a, double b, double f) {
                    return std::pow(1 - t, 2) * a + 2 * (1 - t) * t * b + t * t * f;
                };
                pts.push_back({at(cur.x, c.x, e.x), at(cur.y, c.y, e.y)});
            }
            cur = e;
        } else if (cmd == 'C') {
            const auto v = take(6);
            for (int s = 1; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                auto at = [&](double a, double b, double c, double f) {
                    return std::pow(1 - t, 3) * a + 3 * std::pow(1 - t, 2) * t * b + 3 * (1 - t) * t * t * c +
                           std::pow(t, 3) * f;
                };
                pts.push_back({at(cur.x, v[0].x, v[1].x, v[2].x), at(cur.y, v[0].y, v[1].y, v[2].y)});
            }
            cur = v[2];
        } else {
            throw LayoutError(fmt::format("{}: the skin's path has `{}` at token {}: only M, L, Q, C and Z are read",
                                          file, tokens[i], i));
        }
    }
    return pts;
}

// The closed outline of the face's skin: the path filled with url(#skin).
std::vector<P> SkinOutline(const fs::path& root, const std::string& svg) {
    std::ifstream in(root / svg, std::ios::binary);
    if (!in) {
        throw LayoutError(svg + ": cannot be read");
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    static const std::regex path(R"re(<path d="([^"]+)"([^>]*)>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].str().find("fill=\"url(#skin)\"") == std::string::npos) {
            continue;
        }
        std::vector<P> pts;
        for (const P q : PathPoints((*it)[1].str(), svg)) {
            if (pts.empty() || Dist(q, pts.back()) > 1e-6) {
                pts.push_back(q);
            }
        }
        if (pts.size() > 1 && Dist(pts.front(), pts.back()) < 1e-6) {
            pts.pop_back();
        }
        if (pts.size() < 3) {
            throw LayoutError(svg + ": the path filled with url(#skin) is not an outline");
        }
        return pts;
    }
    throw LayoutError(svg + ": no path filled with url(#skin) to take the face's outline from");
}

struct Along {
    P p;
    P tangent;
};

// `count` points evenly spaced along the closed polygon, with the unit tangent at each.
std::vector<Along> Resample(const std::vector<P>& poly, int count) {
    std::vector<double> lengths;
    double total = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        lengths.push_back(Dist(poly[i], poly[(i + 1) % poly.size()]));
        total += lengths.back();
    }
    std::vector<Along> out;
    size_t k = 0;
    double walked = 0;
    for (int n = 0; n < count; ++n) {
        const double want = total * n / count;
        while (k + 1 < lengths.size() && walked + lengths[k] < want) {
            walked += lengths[k];
            ++k;
        }
        const P a = poly[k];
        const P b = poly[(k + 1) % poly.size()];
        const double t = (want - walked) / lengths[k];
        out.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, {(b.x - a.x) / lengths[k], (b.y - a.y) / lengths[k]}});
    }
    return out;
}

bool Inside(const std::vector<P>& poly, P p) {
    bool hit = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i];
        const P b = poly[(i + 1) % poly.size()];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            hit = !hit;
        }
    }
    return hit;
}

double DistanceToPolyline(const std::vector<P>& poly, P p) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i];
        const P b = poly[(i + 1) % poly.size()];
        const P ab{b.x - a.x, b.y - a.y};
        const double t =
            std::max(0.0, std::min(1.0, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (std::pow(ab.x, 2) + std::pow(ab.y, 2))));
        best = std::min(best, Dist(p, {a.x + ab.x * t, a.y + ab.y * t}));
    }
    return best;
}

// Picture pixels (900x900, y down) to the template's space (y up), for a face at `pos` x `scale`.
struct Frame {
    P pos;
    double scale;
    P operator()(P px) const { return {pos.x + (px.x - 450) / 100 * scale, pos.y - (px.y - 450) / 100 * scale}; }
};

// Twice the signed area: above 0 for a counter-clockwise walk.
double Area(const std::vector<P>& outline, const Frame& frame) {
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const P a = frame(outline[i]);
        const P b = frame(outline[(i + 1) % outline.size()]);
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

double Degrees(double radians) { return radians * (180.0 / std::numbers::pi); }
double Radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// --- objects ---------------------------------------------------------------------------------------------

Json Position(P p) { return Json::array({R3(p.x), R3(p.y)}); }

Json Sprite(const std::string& path, int order) {
    return Json{{"type", "SpriteRenderer"}, {"_sprite", path}, {"_sortingOrder", order}};
}

// A border piece as placed: its position and rotation as the file gives them.
struct Piece {
    std::string name;
    P position;
    double rotation;
};

Piece MakePiece(const std::string& name, P position, double rotation) {
    return {name, {Round(position.x, 3), Round(position.y, 3)}, Round(rotation, 1)};
}

Json PieceObject(const Piece& p) {
    return Json{{"name", p.name},
                {"rotation", p.rotation},
                {"layer", "Border"},
                {"position", Json::array({p.position.x, p.position.y})},
                {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}},
                                            Json{{"type", "BoxCollider2D"}, {"_size", Json::array({kPieceWidth, kPieceHeight})}},
                                            Json{{"type", "LooseTrigger"}, {"_layer", Json::array({"Cutter"})}}})}};
}

std::vector<P> PieceQuad(const Piece& p) {
    const double a = Radians(p.rotation);
    const double hx = kPieceWidth / 2;
    const double hy = kPieceHeight / 2;
    const double c = std::cos(a);
    const double s = std::sin(a);
    std::vector<P> out;
    for (const P uv : {P{-hx, -hy}, P{hx, -hy}, P{hx, hy}, P{-hx, hy}}) {
        out.push_back({p.position.x + c * uv.x - s * uv.y, p.position.y + s * uv.x + c * uv.y});
    }
    return out;
}

double DistanceToPieces(const std::vector<Piece>& pieces, P q) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& p : pieces) {
        const auto quad = PieceQuad(p);
        if (Inside(quad, q)) {
            return 0.0;
        }
        best = std::min(best, DistanceToPolyline(quad, q));
    }
    return best;
}

// Border pieces along the face outline, each turned along it and pushed `outward` world units.
std::vector<Piece> Ring(const std::vector<P>& outline, const Frame& frame, int count, double outward) {
    const double area = Area(outline, frame);
    std::vector<Piece> pieces;
    int n = 0;
    for (const auto& [px, t] : Resample(outline, count)) {
        const P w = frame(px);
        const double wx = t.x;
        const double wy = -t.y; // the picture's y runs down
        // Outward is right of the walk round a counter-clockwise outline, left of a clockwise one.
        const P normal = area > 0 ? P{wy, -wx} : P{-wy, wx};
        pieces.push_back(MakePiece(fmt::format("Piece {}", n++), {w.x + normal.x * outward, w.y + normal.y * outward},
                                   Degrees(std::atan2(wy, wx))));
    }
    return pieces;
}

// Pieces from the ring inward at `at` along the outline, turned across it: a wall to walk round.
std::vector<Piece> MakeSpur(const std::vector<P>& outline, const Frame& frame, const Spur& spur, size_t first) {
    const auto along = Resample(outline, 400)[static_cast<size_t>(spur.at * 400) % 400];
    const double area = Area(outline, frame);
    const double wx = along.tangent.x;
    const double wy = -along.tangent.y;
    const P in = area > 0 ? P{-wy, wx} : P{wy, -wx};
    const P w = frame(along.p);
    const double rotation = Degrees(std::atan2(in.y, in.x));
    std::vector<Piece> out;
    for (int k = 0; k < spur.depth; ++k) {
        out.push_back(MakePiece(fmt::format("Piece {}", first + static_cast<size_t>(k)),
                                {w.x + in.x * kSpurStep * (k + 0.6), w.y + in.y * kSpurStep * (k + 0.6)}, rotation));
    }
    return out;
}

// The fence: everything beyond the ring is border too, so a barber who walks out between taps loses
// at the next one instead of wandering where nothing can end the attempt. One convex piece beyond
// each stretch of ring, between the rays from the ring's middle through the outer edges of two
// neighbouring pieces, reaching kFenceReach beyond them; the pieces share their rays, so no gap.
std::vector<Json> FenceObjects(const std::vector<Piece>& ring, const std::string& file) {
    if (ring.size() < 3) {
        throw LayoutError(fmt::format("{}: 'Borders': a fence wants a ring of 3 pieces or more, not {}", file, ring.size()));
    }
    P middle;
    double area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P a = ring[i].position;
        const P b = ring[(i + 1) % ring.size()].position;
        middle = {middle.x + a.x / static_cast<double>(ring.size()), middle.y + a.y / static_cast<double>(ring.size())};
        area += a.x * b.y - b.x * a.y;
    }
    // Each piece's outer edge, halfway along: outward is right of the walk round a counter-clockwise ring.
    std::vector<P> edge;
    for (const auto& p : ring) {
        const double a = Radians(p.rotation);
        const P normal = area > 0 ? P{std::sin(a), -std::cos(a)} : P{-std::sin(a), std::cos(a)};
        edge.push_back({Round(p.position.x + normal.x * kPieceHeight / 2, 3), Round(p.position.y + normal.y * kPieceHeight / 2, 3)});
    }
    std::vector<P> far;
    for (const P e : edge) {
        const double d = Dist(e, middle);
        far.push_back({Round(e.x + (e.x - middle.x) / d * kFenceReach, 3), Round(e.y + (e.y - middle.y) / d * kFenceReach, 3)});
    }
    std::vector<Json> out;
    for (size_t i = 0; i < edge.size(); ++i) {
        const size_t j = (i + 1) % edge.size();
        // The rays must turn one way round the middle, each a little: else the pieces would cross.
        const double turn = (edge[i].x - middle.x) * (edge[j].y - middle.y) - (edge[i].y - middle.y) * (edge[j].x - middle.x);
        if (turn * area <= 0) {
            throw LayoutError(fmt::format("{}: 'Borders': the ring turns back at {} as seen from its middle ({:.2f}, {:.2f}): "
                                          "no fence can be laid beyond it",
                                          file, ring[j].name, middle.x, middle.y));
        }
        Json points = Json::array();
        for (const P q : {edge[i], edge[j], far[j], far[i]}) {
            points.push_back(Json::array({q.x, q.y}));
        }
        out.push_back(Json{{"name", fmt::format("{} {}", kFenceName, i)},
                           {"layer", "Border"},
                           {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}, {"_gravityScale", 0}},
                                                       Json{{"type", "PolygonCollider2D"}, {"_points", std::move(points)}},
                                                       Json{{"type", "LooseTrigger"}, {"_layer", Json::array({"Cutter"})}}})}});
    }
    return out;
}

Json OutlineRenderer(Json positions, double width) {
    return Json{{"type", "LineRenderer"},
                {"_positions", std::move(positions)},
                {"_startWidth", width == 0 ? Json(kOutlineWidth) : Json(width)},
                {"_endWidth", width == 0 ? Json(kOutlineWidth) : Json(0.1)},
                {"_startColor", Json::array({1, 0.93, 0.45, 0})},
                {"_endColor", Json::array({1, 0.93, 0.45, 0})},
                {"_sortingOrder", kOutlineOrder}};
}

// --- writing ------------------------------------------------------------------------------------------

// The shortest text that reads back as the same number, whole ones with ".0" as the files have them.
std::string NumberText(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of(".eEn") == std::string::npos) {
        s += ".0";
    }
    return s;
}

bool Plain(const Json& v) { return !v.is_object() && !v.is_array(); }

std::string Scalar(const Json& v) {
    if (v.is_number_float()) {
        return NumberText(v.get<double>());
    }
    return v.dump(-1, ' ', true);
}

// One space of indentation a level; short lists of plain values and lists of such lists on one line.
std::string Dump(const Json& v, int depth = 0) {
    const std::string pad(static_cast<size_t>(depth), ' ');
    const std::string inner(static_cast<size_t>(depth + 1), ' ');
    if (v.is_object()) {
        if (v.empty()) {
            return "{}";
        }
        std::string out = "{\n";
        bool first = true;
        for (const auto& [k, x] : v.items()) {
            out += (first ? "" : ",\n") + inner + Json(k).dump(-1, ' ', true) + ": " + Dump(x, depth + 1);
            first = false;
        }
        return out + "\n" + pad + "}";
    }
    if (v.is_array()) {
        if (std::all_of(v.begin(), v.end(), Plain) && v.size() <= 4) {
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i) {
                out += (i ? ", " : "") + Scalar(v[i]);
            }
            return out + "]";
        }
        if (std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_array() && std::all_of(x.begin(), x.end(), Plain); })) {
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i) {
                out += (i ? ", " : "") + Dump(v[i]);
            }
            return out + "]";
        }
        std::string out = "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i ? ",\n" : "") + inner + Dump(v[i], depth + 1);
        }
        return out + "\n" + pad + "]";
    }
    return Scalar(v);
}

// --- the layout ------------------------------------------------------------------------------------------

struct Layout {
    Json hairs = Json::array();
    std::vector<Piece> pieces;
    std::vector<std::pair<P, P>> spurLines;
    size_t insects = 0;
};

Layout LayOut(const fs::path& root, const std::string& file, const Kit& kit, const Description& d) {
    Twister rng(d.seed);
    const Character& c = kit.characters.at(d.character);
    const auto outline = SkinOutline(root, c.face);
    const Frame frame{{c.facePosition[0].get<double>(), c.facePosition[1].get<double>()}, c.faceScale};
    Layout out;
    out.pieces = Ring(outline, frame, kRingPieces, kRingOutward);
    std::vector<P> coarse; // enough for where hair may grow, and quick
    for (size_t i = 0; i < outline.size(); i += 4) {
        coarse.push_back(outline[i]);
    }
    std::vector<std::vector<Piece>> walls;
    std::vector<Piece> spurPieces;
    for (const auto& s : d.spurs) {
        walls.push_back(MakeSpur(outline, frame, s, out.pieces.size() + spurPieces.size()));
        spurPieces.insert(spurPieces.end(), walls.back().begin(), walls.back().end());
    }
    out.pieces.insert(out.pieces.end(), spurPieces.begin(), spurPieces.end());

    double eyeTop = std::numeric_limits<double>::infinity();
    double eyeLeft = eyeTop;
    double eyeRight = -eyeTop;
    for (const auto& e : c.eyes) {
        eyeTop = std::min(eyeTop, e.y - e.ry);
        eyeLeft = std::min(eyeLeft, e.x - e.rx);
        eyeRight = std::max(eyeRight, e.x + e.rx);
    }
    auto bare = [&](P p) {
        for (const auto& e : c.eyes) {
            // The eye and its brow above it.
            if (std::pow((p.x - e.x) / (e.rx + 22), 2) + std::pow((p.y - e.y + 20) / (e.ry + 62), 2) < 1) {
                return true;
            }
        }
        if (c.nose && Dist(p, *c.nose) < 55) {
            return true;
        }
        if (std::abs(p.x - c.mouthX) < c.mouthWidth * 1.08 && c.mouthY - 25 < p.y && p.y < c.mouthY + c.mouthWidth * 0.85) {
            return true;
        }
        return Dist(p, c.landing) < 75;
    };
    auto grows = [&](P p) {
        if (d.zones.count("all") != 0) {
            return true;
        }
        return (d.zones.count("beard") != 0 && p.y > c.mouthY - 10) ||
               (d.zones.count("cheeks") != 0 && p.y > eyeTop + 40 && (p.x < eyeLeft - 10 || p.x > eyeRight + 10)) ||
               (d.zones.count("crown") != 0 && p.y < eyeTop - 30);
    };

    std::vector<P> spots;
    const double margin = d.margin / c.faceScale * 100; // in picture pixels
    int row = 0;
    for (double py = 60.0; py < 880; py += d.gap * 0.87, ++row) {
        for (double px = 40.0 + (row % 2 != 0 ? d.gap / 2 : 0); px < 880;) {
            const double jx = px + rng.Uniform(-d.gap / 4, d.gap / 4);
            const double jy = py + rng.Uniform(-d.gap / 5, d.gap / 5);
            px += d.gap;
            const P q{jx, jy};
            if (!Inside(coarse, q) || DistanceToPolyline(coarse, q) <= margin) {
                continue;
            }
            if (bare(q) || !grows(q) || DistanceToPieces(spurPieces, frame(q)) < 0.3) {
                continue;
            }
            spots.push_back(q);
        }
    }
    if (spots.size() < kFewestHairs || spots.size() > kMostHairs) {
        throw LayoutError(fmt::format("{}: 'gap', 'zones': {} hairs grow, a level wants {} to {}", file, spots.size(),
                                      kFewestHairs, kMostHairs));
    }

    // Insects well inside the ring and away from the spurs, spread round the face.
    auto roomy = [&](P q) {
        return DistanceToPolyline(coarse, q) > margin + 30 && DistanceToPieces(spurPieces, frame(q)) > 0.5;
    };
    std::set<size_t> insects;
    for (int k = 0; k < d.insects; ++k) {
        const double a = 2 * std::numbers::pi * (k + rng.Uniform(0.2, 0.8)) / d.insects;
        const P aim{450 + 260 * std::cos(a), 470 + 260 * std::sin(a)};
        std::optional<size_t> best;
        for (size_t n = 0; n < spots.size(); ++n) {
            if (roomy(spots[n]) && insects.count(n) == 0 && (!best || Dist(spots[n], aim) < Dist(spots[*best], aim))) {
                best = n;
            }
        }
        if (!best) {
            throw LayoutError(fmt::format("{}: 'insects': room for {} insects well inside the ring, not {}", file, k, d.insects));
        }
        insects.insert(*best);
    }

    // Tufts: first the hairs tucked beside each spur, hung on a hair out in the open face; then a few
    // at random. A hair hangs on one root at most, and roots hang on nothing.
    std::map<size_t, size_t> depends;
    std::set<size_t> roots;
    std::set<size_t> taken(insects);
    auto tuft = [&](size_t rootHair, const std::vector<size_t>& members) {
        taken.insert(rootHair);
        for (size_t n : members) {
            if (taken.insert(n).second) {
                depends[n] = rootHair;
                roots.insert(rootHair);
            }
        }
    };
    for (size_t w = 0; w < walls.size() && w < static_cast<size_t>(d.tufts); ++w) {
        std::vector<size_t> near;
        for (size_t n = 0; n < spots.size(); ++n) {
            if (taken.count(n) == 0 && DistanceToPieces(walls[w], frame(spots[n])) < 0.55) {
                near.push_back(n);
            }
        }
        if (near.empty()) {
            continue;
        }
        P centre;
        for (size_t n : near) {
            centre.x += spots[n].x;
        }
        for (size_t n : near) {
            centre.y += spots[n].y;
        }
        centre = {centre.x / static_cast<double>(near.size()), centre.y / static_cast<double>(near.size())};
        std::optional<size_t> rootHair;
        for (size_t n = 0; n < spots.size(); ++n) {
            if (taken.count(n) != 0 || std::find(near.begin(), near.end(), n) != near.end()) {
                continue;
            }
            if (!rootHair || std::abs(Dist(spots[n], centre) - 110) < std::abs(Dist(spots[*rootHair], centre) - 110)) {
                rootHair = n;
            }
        }
        if (rootHair) {
            near.resize(std::min<size_t>(near.size(), 6));
            tuft(*rootHair, near);
        }
    }
    while (roots.size() < static_cast<size_t>(d.tufts)) {
        std::vector<size_t> free;
        for (size_t n = 0; n < spots.size(); ++n) {
            if (taken.count(n) == 0) {
                free.push_back(n);
            }
        }
        if (free.size() < 2) {
            throw LayoutError(fmt::format("{}: 'tufts': hairs enough for {} tufts, not {}", file, roots.size(), d.tufts));
        }
        const size_t rootHair = free[rng.Below(free.size())];
        std::stable_sort(free.begin(), free.end(),
                         [&](size_t a, size_t b) { return Dist(spots[a], spots[rootHair]) < Dist(spots[b], spots[rootHair]); });
        tuft(rootHair, std::vector<size_t>(free.begin() + 1, free.begin() + static_cast<long>(std::min<size_t>(free.size(), 5))));
    }

    for (size_t n = 0; n < spots.size(); ++n) {
        const P w = frame(spots[n]);
        const double lean = std::max(-28.0, std::min(28.0, (spots[n].x - 450) / 12)) + rng.Uniform(-6, 6);
        const bool insect = insects.count(n) != 0;
        double rotation = -lean;
        std::string sprite;
        Json collider;
        double scale = kHairScale;
        if (insect) {
            rotation = rng.Uniform(-20, 20);
            sprite = kit.insects[0].get<std::string>();
            collider = Json::array({0.56, 0.56});
            scale = kInsectScale;
        } else {
            const HairKind& kind = kit.kinds[rng.Weighted(d.weights)];
            sprite = kind.sprite;
            collider = kind.collider;
        }
        Json shavable{{"type", insect ? "RewardedShavable" : "Shavable"}, {"_layer", Json::array({"Cutter"})}};
        if (depends.count(n) != 0) {
            shavable["_dependency"] = fmt::format("{}/Hairs/Hair {}", d.root, depends.at(n));
        }
        Json components = Json::array({Json{{"type", "SpriteRenderer"}, {"_sprite", sprite}},
                                       Json{{"type", "Rigidbody2D"}, {"_bodyType", "Dynamic"}},
                                       Json{{"type", "BoxCollider2D"}, {"_size", collider}}, shavable});
        if (insect) {
            components.push_back(Json{{"type", "RandomRewardedShaveableSprite"},
                                      {"_sprites", kit.insects},
                                      {"_sprite", fmt::format("{}/Hairs/Hair {}", d.root, n)}});
        }
        out.hairs.push_back(Json{{"name", fmt::format("Hair {}", n)},
                                 {"rotation", Round(rotation, 1)},
                                 {"scale", Json::array({scale, scale, 1})},
                                 {"layer", "Hair"},
                                 {"position", Position(w)},
                                 {"components", std::move(components)}});
    }
    out.insects = insects.size();
    // The spurs as drawn: from the outline through the pieces' middles to the tip.
    for (const auto& wall : walls) {
        const double a = Radians(wall.front().rotation);
        const P n{std::cos(a), std::sin(a)};
        const P p0 = wall.front().position;
        const P p1 = wall.back().position;
        out.spurLines.push_back({{p0.x - n.x * kSpurStep * 0.6, p0.y - n.y * kSpurStep * 0.6},
                                 {p1.x + n.x * kPieceWidth / 2, p1.y + n.y * kPieceWidth / 2}});
    }
    return out;
}

Json Template(const std::string& file, const Kit& kit, const Description& d, const Character& c, const Layout& layout,
              const std::vector<P>& outline) {
    const std::string& root = d.root;
    auto path = [&](const std::string& names) { return root + "/" + names; };
    const Frame frame{{c.facePosition[0].get<double>(), c.facePosition[1].get<double>()}, c.faceScale};

    Json hairPaths = Json::array();
    for (const auto& h : layout.hairs) {
        hairPaths.push_back(path("Hairs/" + h["name"].get<std::string>()));
    }
    Json looses = Json::array();
    Json pieces = Json::array();
    for (const auto& p : layout.pieces) {
        looses.push_back(path("Borders/" + p.name));
        pieces.push_back(PieceObject(p));
    }
    for (auto& f : FenceObjects({layout.pieces.begin(), layout.pieces.begin() + kRingPieces}, file)) {
        looses.push_back(path("Borders/" + f["name"].get<std::string>()));
        pieces.push_back(std::move(f));
    }
    Json line = Json::array();
    for (size_t i = 0; i < outline.size(); i += 3) {
        const P w = frame(outline[i]);
        line.push_back(Json::array({R3(w.x), R3(w.y), 0}));
    }
    line.push_back(line.front());
    Json spurs = Json::array();
    for (size_t n = 0; n < layout.spurLines.size(); ++n) {
        const auto& [a, b] = layout.spurLines[n];
        spurs.push_back(Json{{"name", fmt::format("Spur {}", n)},
                             {"components", Json::array({OutlineRenderer(Json::array({Json::array({R3(a.x), R3(a.y), 0}),
                                                                                     Json::array({R3(b.x), R3(b.y), 0})}),
                                                                         0.16)})}});
    }
    Json outlineObject{{"name", "Outline"},
                       {"components", Json::array({OutlineRenderer(std::move(line), 0), Json{{"type", "LineRenderersGroup"}},
                                                   Json{{"type", "LineRendererBlinking"},
                                                        {"_group", path("Outline")},
                                                        {"_period", 0.5},
                                                        {"_higherAlphaBound", 0.9}}})}};
    if (!spurs.empty()) {
        outlineObject["children"] = std::move(spurs);
    }
    Json photos = Json::array();
    for (size_t n = 0; n < kit.photos.size(); ++n) {
        const int order = kPhotoOrder + 10 * static_cast<int>(n);
        // The frame's dark window sits 70 pixels above the frame's centre; the face's 900-pixel frame
        // goes in at 0.62 so the whole head shows in it.
        photos.push_back(Json{{"name", fmt::format("Photo {}", n)},
                              {"rotation", kit.photos[n].second},
                              {"scale", Json::array({kPhotoScale, kPhotoScale, 1})},
                              {"position", Json::array({R3(kit.photos[n].first[0]), R3(kit.photos[n].first[1])})},
                              {"components", Json::array({Sprite("art/photo_frame.svg", order)})},
                              {"children", Json::array({Json{{"name", "Face"},
                                                             {"scale", Json::array({0.62, 0.62, 1})},
                                                             {"position", Json::array({0, 0.7})},
                                                             {"components", Json::array({Sprite(c.happy, order + 1)})}}})}});
    }
    Json highlight = Sprite(c.highlight, kHighlightOrder);
    highlight["_color"] = Json::array({1, 1, 1, 0});
    Json bubble = Sprite("art/speech_bubble.svg", kBubbleOrder);
    bubble["_flipX"] = kit.bubbleFlip;
    Json camera = Json::array();
    for (const auto& v : kit.cameraPosition) {
        camera.push_back(R3(v));
    }
    Json children = Json::array({
        Json{{"name", "Face"},
             {"scale", Json::array({c.faceScale, c.faceScale, 1})},
             {"position", Json::array({R3(c.facePosition[0]), R3(c.facePosition[1])})},
             {"components", Json::array({Sprite(c.face, kFaceOrder), Json{{"type", "Hairs"}, {"_hairs", hairPaths}}})},
             // Same 900x900 frame as the face, so it lies over the beard as drawn.
             {"children", Json::array({Json{{"name", "Beard Highlight"},
                                            {"components", Json::array({highlight, Json{{"type", "HighlightBeardFX"},
                                                                                        {"_sprite", path("Face/Beard Highlight")}}})}}})}},
        // The tools tint every plain hair below with it.
        Json{{"name", "Hairs"},
             {"components", Json::array({Json{{"type", "ChangeColors"}, {"_color", c.hairColor}}})},
             {"children", layout.hairs}},
        Json{{"name", "Borders"},
             {"components", Json::array({Json{{"type", "Borders"}, {"_loose", looses}, {"_layer", Json::array({"Cutter"})}}})},
             {"children", pieces}},
        // Over the head, under the screen's top row of buttons.
        Json{{"name", "Bubble"},
             {"scale", Json::array({kit.bubbleScale, kit.bubbleScale, 1})},
             {"position", Json::array({R3(kit.bubblePosition[0]), R3(kit.bubblePosition[1])})},
             {"components", Json::array({bubble})}},
        outlineObject,
        Json{{"name", "Start Shot"},
             {"position", camera},
             {"components", Json::array({Json{{"type", "VirtualCamera"}, {"_priority", 1}, {"_orthographicSize", kit.cameraSize}}})}},
        Json{{"name", "Landing"}, {"position", Position(frame(c.landing))}},
        Json{{"name", "Perfume Point"}, {"position", Position(frame({450, 470}))}},
        Json{{"name", "Photos"}, {"active", false}, {"children", photos}},
    });
    const Json view{{"type", "MonsterView"},
                    {"_data", c.data},
                    {"_bubbleDialog", path("Bubble")},
                    {"_monster", path("Face")},
                    {"_highlight", path("Face/Beard Highlight")},
                    {"_startCamera", path("Start Shot")},
                    {"_positionToStartGame", path("Landing")},
                    {"_goal", path("Face")},
                    {"_borders", path("Borders")},
                    {"_photos", path("Photos")},
                    {"_outlineBlinking", path("Outline")},
                    {"_pointToInsertPerfume", path("Perfume Point")}};
    const std::string comment =
        fmt::format("{}: monster {} ({}), {} hairs, {} insects, {} spurs. Laid out by quillmere-author layout from {}.",
                    root, c.name, c.description, layout.hairs.size(), layout.insects, d.spurs.size(), file);
    return Json{{"$comment", comment},
                {"root", Json{{"name", root},
                              {"position", Json::array({0, 0})},
                              {"components", Json::array({view})},
                              {"children", std::move(children)}}}};
}

} // namespace

bool IsLayoutFile(const std::string& relative) {
    const fs::path p(relative);
    return p.has_parent_path() && p.parent_path().filename() == kLayouts && p.extension() == ".json";
}

std::string TemplateOfDescription(const std::string& description) {
    const fs::path p(description);
    if (!IsLayoutFile(description) || p.filename() == kKit) {
        return {};
    }
    return (p.parent_path().parent_path() / p.filename()).generic_string();
}

std::optional<std::string> DescriptionOfTemplate(const fs::path& assetsRoot, const std::string& templ) {
    const fs::path p(templ);
    const fs::path description = p.parent_path() / kLayouts / p.filename();
    std::error_code ec;
    if (p.filename() == kKit || !fs::is_regular_file(assetsRoot / description, ec)) {
        return std::nullopt;
    }
    return description.generic_string();
}

std::string LayOutLevel(const fs::path& assetsRoot, const std::string& description) {
    if (TemplateOfDescription(description).empty()) {
        throw LayoutError(description + ": not a level description (those are layouts/NAME.json beside the templates)");
    }
    const std::string kitFile = (fs::path(description).parent_path() / kKit).generic_string();
    const Kit kit = ReadKit(assetsRoot, kitFile);
    const Description d = ReadDescription(assetsRoot, description, kit);
    const Character& c = kit.characters.at(d.character);
    const Layout layout = LayOut(assetsRoot, description, kit, d);
    const Frame frame{{c.facePosition[0].get<double>(), c.facePosition[1].get<double>()}, c.faceScale};
    // The barbers land here: the orbiting one must clear every piece at once.
    const double near = DistanceToPieces(layout.pieces, frame(c.landing));
    if (near <= 0.5 + 0.084 + 0.05) {
        throw LayoutError(fmt::format("{}: 'spurs': the landing spot of character {} is {:.2f} from a border piece", description,
                                      d.character, near));
    }
    return Dump(Template(description, kit, d, c, layout, SkinOutline(assetsRoot, c.face))) + "\n";
}

std::string FenceTemplate(const std::string& text, const std::string& file) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw LayoutError(file + ": not JSON: " + e.what());
    }
    if (!doc.contains("root") || !doc["root"].is_object() || !doc["root"].contains("name")) {
        throw LayoutError(file + ": 'root': not a template (a root object with a name)");
    }
    Json& root = doc["root"];
    const std::string rootName = root["name"].get<std::string>();
    Json* borders = nullptr;
    if (root.contains("children") && root["children"].is_array()) {
        for (auto& child : root["children"]) {
            if (child.is_object() && child.value("name", "") == "Borders") {
                borders = &child;
            }
        }
    }
    Json* rule = nullptr;
    if (borders != nullptr) {
        for (auto& c : (*borders)["components"]) {
            if (c.value("type", "") == "Borders") {
                rule = &c;
            }
        }
    }
    if (rule == nullptr) {
        throw LayoutError(file + ": 'Borders': no Borders object with its rule under the root");
    }
    // The ring is the first pieces, as the layout makes it; spurs come after, and the old fence goes.
    std::vector<Piece> ring;
    Json kept = Json::array();
    for (auto& child : (*borders)["children"]) {
        const std::string name = child.value("name", "");
        if (name.rfind(std::string(kFenceName) + " ", 0) == 0) {
            continue;
        }
        if (ring.size() < static_cast<size_t>(kRingPieces) && child.contains("position")) {
            const Json& pos = child["position"];
            ring.push_back({name, {pos[0].get<double>(), pos[1].get<double>()}, child.value("rotation", 0.0)});
        }
        kept.push_back(child);
    }
    Json looses = Json::array();
    const std::string prefix = rootName + "/Borders/" + kFenceName + " ";
    for (const auto& l : (*rule)["_loose"]) {
        if (l.get<std::string>().rfind(prefix, 0) != 0) {
            looses.push_back(l);
        }
    }
    for (auto& f : FenceObjects(ring, file)) {
        looses.push_back(rootName + "/Borders/" + f["name"].get<std::string>());
        kept.push_back(std::move(f));
    }
    (*borders)["children"] = std::move(kept);
    (*rule)["_loose"] = std::move(looses);
    return Dump(doc) + "\n";
}

} // namespace Quillmere::Authoring
