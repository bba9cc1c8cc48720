// fuzz_seeds SCENES PREFABS FILE...: small seeds cut from the shipped scene files. Each root object of
// each FILE, and each of its first children, becomes a one-object scene in SCENES and a prefab in
// PREFABS. A whole level is slow to read under the sanitizers; these let the fuzzer spend its time on
// mutations of one object at a time (a reference to another root fails the check, which is fine).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t ChildrenPerRoot = 4;

void Write(const fs::path& file, const nlohmann::json& document) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << document.dump() << "\n";
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

int Cut(const fs::path& scene, const fs::path& scenes, const fs::path& prefabs) {
    std::ifstream in(scene, std::ios::binary);
    const nlohmann::json document = nlohmann::json::parse(in);
    std::vector<const nlohmann::json*> objects;
    for (const auto& root : document.at("objects")) {
        objects.push_back(&root);
        if (root.contains("children")) {
            const auto& children = root["children"];
            for (size_t i = 0; i < children.size() && i < ChildrenPerRoot; ++i) {
                objects.push_back(&children[i]);
            }
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string name = scene.stem().string() + "-" + std::to_string(i + 1) + ".json";
        Write(scenes / name, {{"objects", nlohmann::json::array({*objects[i]})}});
        Write(prefabs / name, {{"root", *objects[i]}});
    }
    return static_cast<int>(objects.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: fuzz_seeds SCENES PREFABS SCENE_FILE...\n";
        return 2;
    }
    try {
        const fs::path scenes = argv[1];
        const fs::path prefabs = argv[2];
        fs::create_directories(scenes);
        fs::create_directories(prefabs);
        int made = 0;
        for (int i = 3; i < argc; ++i) {
            made += Cut(argv[i], scenes, prefabs);
        }
        std::cout << made << " objects cut into one-object scenes and prefabs\n";
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
