#pragma once

#include "authoring/tool/Finding.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Quillmere::Authoring {

// What the authoring tools make of one file, in memory.
struct Outcome {
    std::string original;
    std::string rewritten;             // equal to `original` when nothing changed
    std::vector<Finding> notes;        // what the tools said (warnings); the file is still written
    std::optional<Finding> error;      // a tool failed, or the file cannot be read: nothing is written
    bool Changed() const { return !error && rewritten != original; }
};

// The content tool: opens prefab and scene files under an assets folder, builds them in a scene that
// does not run, runs every component's validation step in hierarchy order and writes the files back;
// checks that files are as the tools make them; lints them for what breaks a level.
class AuthorTool {
public:
    // Throws std::runtime_error when the folder's project.json cannot be read.
    explicit AuthorTool(std::filesystem::path assetsRoot);
    ~AuthorTool();
    AuthorTool(const AuthorTool&) = delete;
    AuthorTool& operator=(const AuthorTool&) = delete;

    // `file` as given on the command line: a path to a file inside the assets folder, or a path under it.
    Outcome Apply(const std::string& file);
    // A level description laid out and finished by the tools: `original` is the template it makes
    // (empty when there is none yet), `rewritten` what the description makes of it.
    Outcome Layout(const std::string& description);
    // A template with its fence laid again beyond its ring (what layout does for a description).
    Outcome Fence(const std::string& file);
    // `notes`, when given, gets what the lint assumed (findings are what breaks a level).
    std::vector<Finding> Lint(const std::vector<std::string>& files, std::vector<Finding>* notes = nullptr);

    // The verbs: exit codes 0 (all well) or 1 (a tool failed, a file would change, a finding).
    int Run(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);
    int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);
    int LayoutCommand(const std::vector<std::string>& descriptions, std::ostream& out, std::ostream& err);
    int FenceCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);
    int LintCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

private:
    Outcome ApplyText(const std::string& relative, const std::string& text);
    // Writes beside and renames over, so a failed write leaves the old file; false when it failed.
    bool Write(const std::string& relative, const std::string& text);
    // Prints the outcome's notes and error and writes it when it changed; false when it failed.
    // A prefab or scene as the tools make it, and as its description or its ring makes it.
    bool CheckTemplate(const std::string& file, const std::string& relative, std::ostream& out, std::ostream& err);
    bool Report(const std::string& shown, const std::string& relative, const Outcome& o, std::ostream& out,
                std::ostream& err);

    struct State;
    std::unique_ptr<State> _state;
};

// "line N: was `...`, becomes `...`" for the first line where the two texts differ.
std::string FirstDifference(const std::string& before, const std::string& after);

} // namespace Quillmere::Authoring
