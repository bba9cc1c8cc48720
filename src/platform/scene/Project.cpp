/*
 * Turns project.json into the Project whose layer names the scene file checks resolve against.
 * Load parses the text, fills a Project key by key, and applies the ignored collision pairs last,
 * because LayerByName can resolve them only once the layer table is filled. The first problem
 * found ends the load with an exception naming the file, so a caller gets a finished Project or
 * none.
 */
#include "platform/scene/Project.h"

#include "platform/json/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Platform {

namespace {
// Steps shorter than this would take the physics loop more steps a frame than it can run.
constexpr float MinFixedTimestep = 0.001f;
} // namespace

// The match is exact and the lowest number wins. Unnamed slots hold an empty string and are
// skipped, or a search for an empty name would report the first of them.
std::optional<int> Project::LayerByName(const std::string& name) const {
    for (int i = 0; i < 32; ++i) {
        if (!layerNames[static_cast<size_t>(i)].empty() && layerNames[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return std::nullopt;
}

// A key left out keeps the struct's default, as 1080 by 1920 for the resolution; only scenes must
// be given.
Project Project::Load(const std::filesystem::path& assetsRoot) {
    using nlohmann::json;
    const auto file = assetsRoot / "project.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error(fmt::format("{}: cannot be opened", file.string()));
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const Result<json, JsonProblem> parsed = ParseJsonText(text);
    if (!parsed) {
        const JsonProblem& problem = parsed.Error();
        throw std::runtime_error(
            fmt::format("{}:{}:{}: {}", file.string(), problem.at.line, problem.at.column, problem.What()));
    }
    const json& doc = *parsed;
    auto fail = [&](const std::string& key, const std::string& what) {
        return std::runtime_error(fmt::format("{}: '{}': {}", file.string(), Excerpt(key), what));
    };
    if (!doc.is_object()) {
        throw fail("(top)", "expected an object");
    }
    Project p;
    p.assetsRoot = assetsRoot;
    // Points into doc, which lives until the function returns; null means the key was absent.
    const json* ignored = nullptr;
    // Each pair of layers collides until ignoreCollisions says otherwise. The struct's own default
    // of zero would let none collide.
    for (auto& row : p.collisionMatrix) {
        row = 0xFFFFFFFFu;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key == "designResolution") {
            const bool pair = value.is_array() && value.size() == 2;
            // A wrong shape or a value with no float result becomes 0 here, so the one test below
            // refuses it along with zero and negative sizes.
            const float width = pair ? FiniteFloat(value[0]).value_or(0) : 0;
            const float height = pair ? FiniteFloat(value[1]).value_or(0) : 0;
            if (!(width > 0 && height > 0)) {
                throw fail(key, "expected [width, height] with two positive numbers a float holds");
            }
            p.designResolution = {width, height};
        } else if (key == "fixedTimestep") {
            // Checked as the float it is kept in: 1e-46 is a positive double but a float 0.
            const auto step = FiniteFloat(value);
            if (!step || *step < MinFixedTimestep || *step > 1) {
                throw fail(key, fmt::format("expected a number of seconds from {} to 1", MinFixedTimestep));
            }
            p.fixedTimestep = *step;
        } else if (key == "layers") {
            if (!value.is_object()) {
                throw fail(key, "expected an object of layer names to numbers 0..31");
            }
            for (const auto& [name, number] : value.items()) {
                // Tested as 64 bits before the number becomes an array index. An unsigned value
                // past the int64 range turns negative and is refused too.
                if (!number.is_number_integer() || number.get<int64_t>() < 0 || number.get<int64_t>() > 31) {
                    throw fail(key + "." + name, "expected a layer number 0..31");
                }
                auto& slot = p.layerNames[number.get<size_t>()];
                // A filled slot means that two names claim one number.
                if (!slot.empty()) {
                    throw fail(key + "." + name,
                               fmt::format("layer {} is already named '{}'", number.get<int>(), Excerpt(slot)));
                }
                slot = name;
            }
        } else if (key == "ignoreCollisions") {
            // Read after the loop: keys come in alphabetical order, before the layers they name.
            ignored = &value;
        } else if (key == "scenes") {
            if (!value.is_array() || value.empty()) {
                throw fail(key, "expected a non-empty list of scene files");
            }
            for (const auto& s : value) {
                if (!s.is_string()) {
                    throw fail(key, "expected scene file paths under assets/");
                }
                p.scenes.push_back(s.get<std::string>());
            }
        } else if (key != "$comment") {
            throw fail(key, "unknown key");
        }
    }
    // Catches an absent key; an empty list was already refused in the loop.
    if (p.scenes.empty()) {
        throw fail("scenes", "missing");
    }
    // Done before the pairs are resolved, so they may say Default even when the file lists no
    // layers.
    if (p.layerNames[0].empty()) {
        p.layerNames[0] = "Default";
    }
    if (ignored != nullptr) {
        const std::string key = "ignoreCollisions";
        if (!ignored->is_array()) {
            throw fail(key, "expected a list of [layer, layer] pairs");
        }
        for (const auto& pair : *ignored) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                throw fail(key, "expected a list of [layer, layer] pairs of layer names");
            }
            const auto a = p.LayerByName(pair[0].get<std::string>());
            const auto b = p.LayerByName(pair[1].get<std::string>());
            if (!a || !b) {
                throw fail(key, fmt::format("unknown layer in [{}, {}]", Excerpt(pair[0].dump()), Excerpt(pair[1].dump())));
            }
            // Both rows change to keep the matrix symmetric: for layers 5 and 8, row 5 loses bit 8
            // and row 8 loses bit 5. A layer paired with itself clears the same bit twice, which
            // does no harm.
            p.collisionMatrix[static_cast<size_t>(*a)] &= ~(1u << *b);
            p.collisionMatrix[static_cast<size_t>(*b)] &= ~(1u << *a);
        }
    }
    return p;
}

} // namespace Platform
