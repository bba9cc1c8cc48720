// The content tool: runs the authoring components over prefab and scene files, checks that files are
// as the tools make them, and lints levels for what breaks them.

#include "authoring/tool/AuthorTool.h"

#include <CLI/CLI.hpp>

#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Quillmere::Authoring::AuthorTool;

// The assets next to the sources, as the game finds them from a build folder.
std::filesystem::path DefaultAssets() { return QUILLMERE_SOURCE_ASSETS; }

struct Verb {
    const char* name;
    const char* help;
    const char* files;
    const char* filesHelp;
    int (AuthorTool::*run)(const std::vector<std::string>&, std::ostream&, std::ostream&);
};

const std::array<Verb, 5> kVerbs{{
    {"run",
     "build each file, run every component's validation step in hierarchy order, write the file back "
     "(exit 1 when a tool fails: that file is left untouched)",
     "files", "prefab or scene files", &AuthorTool::Run},
    {"check",
     "change nothing; exit 1 naming each file that run would change, or that is not what its description "
     "under layouts/ makes, and its first changed line",
     "files", "prefab or scene files", &AuthorTool::Check},
    {"layout",
     "lay a level's template out from its description (prefabs/monsters/layouts/NAME.json makes "
     "prefabs/monsters/NAME.json; the kit of characters, hair kinds and insects is layouts/characters.json "
     "beside it), run the tools over it and write it; the same description always makes the same file. "
     "Edit the description and lay out again rather than editing the template: check fails on a template "
     "that is not what its description makes",
     "descriptions", "level descriptions", &AuthorTool::LayoutCommand},
    {"fence",
     "lay the fence of a hand-made template again: border pieces over everything beyond its ring (the "
     "first 28 pieces under Borders), out to 3 units past it, so a barber who walks out loses at the next "
     "tap; run the tools over it and write it (layout does the same for a description)",
     "files", "template files", &AuthorTool::FenceCommand},
    {"lint",
     "report what breaks a level (no hairs, a hair listed twice, hairs under or outside the border, "
     "stacked hairs, unstamped layers, missing assets and prefabs, a monster no factory lists, a hair no "
     "barber can reach from the landing point); exit 1 on any finding",
     "files",
     "prefab or scene files; give the scene with its prefabs to compare them and to take its barbers' arm "
     "and radius",
     &AuthorTool::LintCommand},
}};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"quillmere-author: the level authoring tools over prefab and scene files"};
    app.require_subcommand(1);
    std::string assets = DefaultAssets().string();
    app.add_option("--assets", assets, "the assets folder that files and their references are under")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    std::array<std::vector<std::string>, kVerbs.size()> files;
    std::array<CLI::App*, kVerbs.size()> commands{};
    for (size_t i = 0; i < kVerbs.size(); ++i) {
        commands[i] = app.add_subcommand(kVerbs[i].name, kVerbs[i].help);
        commands[i]->add_option(kVerbs[i].files, files[i], kVerbs[i].filesHelp)->required();
    }

    CLI11_PARSE(app, argc, argv);
    try {
        AuthorTool tool{std::filesystem::path(assets)};
        for (size_t i = 0; i < kVerbs.size(); ++i) {
            if (*commands[i]) {
                return (tool.*kVerbs[i].run)(files[i], std::cout, std::cerr);
            }
        }
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "quillmere-author: " << e.what() << "\n";
        return 2;
    }
}
