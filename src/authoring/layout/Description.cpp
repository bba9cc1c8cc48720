/*
 * Turns a layout's JSON description into a checked Description. ReadDescription takes the settings
 * one at a time and passes the lists to helpers, all sharing one Reader that names the setting at
 * fault. The kit must be loaded first, because the character and the hair kinds are looked up in
 * it. The first setting that fails ends the reading, so a caller gets a description that passed
 * every check or none.
 */
#include "authoring/layout/Description.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Quillmere::Authoring::LayoutParts {

namespace {

void ReadZones(const Reader& r, const Json& doc, Description& d) {
    const Json& zones = r.At(doc, "zones", "");
    static const std::set<std::string> known{"all", "beard", "cheeks", "crown"};
    if (!zones.is_array() || zones.empty()) {
        r.Fail("zones", "must list where hair grows: all, beard, cheeks, crown");
    }
    for (const auto& z : zones) {
        // The type is tested first, since asking a number or an object for a string would throw
        // the JSON library's own error. A zone listed twice counts once, because the zones are a
        // set.
        if (!z.is_string() || known.count(z.get<std::string>()) == 0) {
            r.Fail("zones", "unknown zone " + z.dump() + " (all, beard, cheeks, crown)");
        }
        d.zones.insert(z.get<std::string>());
    }
}

void ReadSpurs(const Reader& r, const Json& doc, Description& d) {
    const Json& spurs = r.At(doc, "spurs", "");
    if (!spurs.is_array()) {
        r.Fail("spurs", "must be a list");
    }
    for (size_t i = 0; i < spurs.size(); ++i) {
        // A bad second spur is reported as `spurs[1].at`, counting from 0.
        const std::string where = fmt::format("spurs[{}]", i);
        const double at = r.Number(spurs[i], "at", where);
        if (at < 0 || at > 1) {
            r.Fail(where + ".at", "must be from 0 to 1");
        }
        d.spurs.push_back({at, r.Whole(spurs[i], "depth", 1, kMostSpurDepth, " of pieces,", where)});
    }
}

void ReadKindWeights(const Reader& r, const Json& doc, const Kit& kit, Description& d) {
    const Json& kinds = r.At(doc, "kinds", "");
    if (!kinds.is_object()) {
        r.Fail("kinds", "must give each hair kind's weight");
    }
    for (const auto& item : kinds.items()) {
        const std::string kind = item.key();
        const Json& w = item.value();
        // A misspelt kind is refused here; the loop below looks up kit names only and would pass
        // over it.
        if (std::none_of(kit.kinds.begin(), kit.kinds.end(), [&](const HairKind& k) { return k.name == kind; })) {
            r.Fail("kinds." + kind, "no such hair kind in " + std::string(kLayouts) + "/" + kKit);
        }
        if (!w.is_number() || w.get<double>() < 0) {
            r.Fail("kinds." + kind, "must be a weight of 0 or more");
        }
    }
    // Weights follow the kit's order, not the file's, and a kind left out weighs 0: with kit kinds
    // a, b, c and `{"c": 2, "a": 1}` they become 1, 0, 2.
    double total = 0;
    for (const auto& k : kit.kinds) {
        d.weights.push_back(kinds.contains(k.name) ? kinds.at(k.name).get<double>() : 0.0);
        total += d.weights.back();
    }
    if (total <= 0) {
        r.Fail("kinds", "some kind must weigh more than 0");
    }
}

} // namespace

Description ReadDescription(const std::filesystem::path& root, const std::string& name, const Kit& kit) {
    const Json doc = ReadJson(root, name);
    const Reader r{name};
    Description d;
    d.root = r.Text(doc, "root");
    // Read as a double so that the range and the fraction can be checked before the cast, which is
    // undefined for values that do not fit 32 bits.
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
    // HairGrid::Spots steps across and down by this gap, so at 0 its loops would never end.
    if (d.gap < kLeastGap) {
        r.Fail("gap", "must be at least 8 picture pixels");
    }
    // Optional: without it the margin stays at kDefaultMargin.
    if (doc.contains("margin")) {
        d.margin = r.Number(doc, "margin");
        if (d.margin < kLeastMargin || d.margin > kMostMargin) {
            r.Fail("margin", fmt::format("must be from {} to {} world units", kLeastMargin, kMostMargin));
        }
    }
    ReadZones(r, doc, d);
    d.insects = r.Whole(doc, "insects", 0, kMostInsects);
    ReadSpurs(r, doc, d);
    d.tufts = r.Whole(doc, "tufts", 0, kMostTufts);
    ReadKindWeights(r, doc, kit, d);
    return d;
}

} // namespace Quillmere::Authoring::LayoutParts
