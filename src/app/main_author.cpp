// The content tool: runs the authoring components over prefab and scene files, checks that files are
// as the tools make them, and lints levels for what breaks them.

#include "authoring/tool/AuthorTool.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The assets next to the sources, as the game finds them from a build folder.
std::filesystem::path DefaultAssets() { return QUILLMERE_SOURCE_ASSETS; }

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"quillmere-author: the level authoring tools over prefab and scene files"};
    app.require_subcommand(1);
    std::string assets = DefaultAssets().string();
    app.add_option("--assets", assets, "the assets folder that files and their references are under")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();

    std::vector<std::string> runFiles;
    CLI::App* run = app.add_subcommand(
        "run", "build each file, run every component's validation step in hierarchy order, write the file back "
               "(exit 1 when a tool fails: that file is left untouched)");
    run->add_option("files", runFiles, "prefab or scene files")->required();

    std::vector<std::string> checkFiles;
    CLI::App* check = app.add_subcommand(
        "check", "change nothing; exit 1 naming each file that run would change, or that is not what its description "
                 "under layouts/ makes, and its first changed line");
    check->add_option("files", checkFiles, "prefab or scene files")->required();

    std::vector<std::string> layoutFiles;
    CLI::App* layout = app.add_subcommand(
        "layout", "lay a level's template out from its description (prefabs/monsters/layouts/NAME.json makes "
                  "prefabs/monsters/NAME.json; the kit of characters, hair kinds and insects is layouts/characters.json "
                  "beside it), run the tools over it and write it; the same description always makes the same file. "
                  "Edit the description and lay out again rather than editing the template: check fails on a template "
                  "that is not what its description makes");
    layout->add_option("descriptions", layoutFiles, "level descriptions")->required();

    std::vector<std::string> fenceFiles;
    CLI::App* fence = app.add_subcommand(
        "fence", "lay the fence of a hand-made template again: border pieces over everything beyond its ring (the "
                 "first 28 pieces under Borders), out to 3 units past it, so a barber who walks out loses at the next "
                 "tap; run the tools over it and write it (layout does the same for a description)");
    fence->add_option("files", fenceFiles, "template files")->required();

    std::vector<std::string> lintFiles;
    CLI::App* lint = app.add_subcommand(
        "lint", "report what breaks a level (no hairs, a hair listed twice, hairs under or outside the border, "
                "stacked hairs, unstamped layers, missing assets and prefabs, a monster no factory lists, a hair no "
                "barber can reach from the landing point); exit 1 on any finding");
    lint->add_option("files", lintFiles, "prefab or scene files; give the scene with its prefabs to compare them and to take its barbers' arm "
                        "and radius")
        ->required();

    CLI11_PARSE(app, argc, argv);
    try {
        Quillmere::Authoring::AuthorTool tool{std::filesystem::path(assets)};
        if (*run) {
            return tool.Run(runFiles, std::cout, std::cerr);
        }
        if (*check) {
            return tool.Check(checkFiles, std::cout, std::cerr);
        }
        if (*layout) {
            return tool.LayoutCommand(layoutFiles, std::cout, std::cerr);
        }
        if (*fence) {
            return tool.FenceCommand(fenceFiles, std::cout, std::cerr);
        }
        return tool.LintCommand(lintFiles, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "quillmere-author: " << e.what() << "\n";
        return 2;
    }
}
