/*
 * Turns prefab, scene and level description files into the text the tools would leave, then
 * writes, compares or lints it. Apply takes the file's text as it is, while Fence and Layout first
 * make a text of their own; the three meet in ApplyText, which builds a scene, validates its
 * components until the text settles and returns an Outcome. Report takes that Outcome to disk for
 * the writing commands, and Holds only compares it for the checks, so checking writes nothing.
 * Paths are first resolved against the assets folder, where an empty result means failure. Linting
 * goes its own way, through a model read from the files.
 */
#include "authoring/tool/AuthorTool.h"

#include "authoring/layout/LevelLayout.h"
#include "authoring/lint/LintModel.h"
#include "authoring/lint/LintRules.h"
#include "authoring/tool/ToolFiles.h"
#include "authoring/ToolError.h"
#include "authoring/ToolNotes.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneLoadError.h"
#include "platform/scene/SceneWriter.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Quillmere::Authoring {

std::string FirstDifference(const std::string& before, const std::string& after) {
    std::istringstream a(before);
    std::istringstream b(after);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool hasA = static_cast<bool>(std::getline(a, la));
        const bool hasB = static_cast<bool>(std::getline(b, lb));
        if (!hasA && !hasB) {
            return "the same text";
        }
        // The flags are compared before the lines because a getline at the end of its text may
        // leave the previous line in the string. A text that has run out is shown as "(end of
        // file)" for the same reason.
        if (hasA != hasB || la != lb) {
            return fmt::format("line {}: was `{}`, becomes `{}`", line, hasA ? la : "(end of file)",
                               hasB ? lb : "(end of file)");
        }
    }
}

// Inherits the constructor and adds nothing; deriving from ToolFiles lets the header declare a
// nested State without including that type.
struct AuthorTool::State : ToolFiles {
    using ToolFiles::ToolFiles;
};

namespace {

// One pass of the settings-edited step over every component, in hierarchy order.
void ValidatePass(const std::vector<Platform::GameObject*>& roots) {
    // The list is fixed before the first hook runs, since a hook may change the hierarchy being
    // walked. A component added during the pass waits for the next one, which walks the roots
    // again.
    std::vector<Platform::Ref<Platform::Component>> components;
    for (Platform::GameObject* o : Hierarchy(roots)) {
        for (const auto& c : o->Components()) {
            components.emplace_back(c.get());
        }
    }
    for (const auto& ref : components) {
        // A tool earlier in the pass may have destroyed this one.
        if (Platform::Component* c = ref.Get()) {
            try {
                Platform::ComponentHooks::Validate(*c);
            } catch (const EditorHelper::ToolError&) {
                // Passed on untouched, so the object it already names is kept; other exceptions
                // get the component's own object below.
                throw;
            } catch (const std::exception& e) {
                throw EditorHelper::ToolError(c->GetGameObject(), e.what());
            }
        }
    }
}

} // namespace

AuthorTool::AuthorTool(fs::path assetsRoot) : _state(std::make_unique<State>(std::move(assetsRoot))) {}

// Defined here, where State is complete, because unique_ptr cannot delete an incomplete type.
AuthorTool::~AuthorTool() = default;

Outcome AuthorTool::Apply(const std::string& file) {
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    // An empty path is how Relative signals failure, with the reason in `problem`. The finding
    // then names the file as the caller gave it, there being no resolved path.
    if (relative.empty()) {
        Outcome outcome;
        outcome.error = Finding{file, "", problem};
        return outcome;
    }
    if (IsLayoutFile(relative)) {
        Outcome outcome;
        outcome.error = Finding{relative, "", "a level description, not a template: give it to layout"};
        return outcome;
    }
    return ApplyText(relative, State::ReadText(_state->root / relative));
}

Outcome AuthorTool::Fence(const std::string& file) {
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    Outcome outcome;
    // Both refusals share one exit; the message is chosen by whether the path was resolved at all.
    if (relative.empty() || IsLayoutFile(relative)) {
        outcome.error = Finding{file, "", relative.empty() ? problem : "a level description: layout lays its fence"};
        return outcome;
    }
    const std::string text = State::ReadText(_state->root / relative);
    std::string fenced;
    try {
        fenced = FenceTemplate(text, relative);
    } catch (const LayoutError& e) {
        // Finding::Text puts the file name in front, so a message that already starts with it
        // would show it twice. For a file "a.json", "a.json: no ring" is cut to "no ring", and a
        // message without that start is kept whole.
        const std::string own = relative + ": ";
        const std::string what = e.what();
        outcome.error = Finding{relative, "", what.rfind(own, 0) == 0 ? what.substr(own.size()) : what};
        return outcome;
    }
    Outcome tooled = ApplyText(relative, fenced);
    // ApplyText took the fenced text as its original. Putting the text from disk back makes
    // Changed() and the reported difference cover the fence as well as what the tools did.
    tooled.original = text;
    if (tooled.error) {
        // On an error both texts must be the one on disk, not the fenced text that ApplyText fell
        // back to.
        tooled.rewritten = text;
    }
    return tooled;
}

Outcome AuthorTool::Layout(const std::string& file) {
    Outcome outcome;
    std::string problem;
    const std::string relative = _state->Relative(file, problem);
    // TemplateOfDescription is asked only about a resolved path. `templ` is thus empty both for an
    // unknown file and for one that is not a level description, and the message below tells the
    // two apart.
    const std::string templ = relative.empty() ? std::string() : TemplateOfDescription(relative);
    if (templ.empty()) {
        outcome.error = Finding{file, "", relative.empty() ? problem : "not a level description (layouts/NAME.json beside the templates)"};
        return outcome;
    }
    std::string laidOut;
    try {
        laidOut = LayOutLevel(_state->root, relative);
    } catch (const LayoutError& e) {
        // Same trimming as in Fence: the finding prints the description's name itself.
        const std::string own = relative + ": ";
        const std::string what = e.what();
        outcome.error = Finding{relative, "", what.rfind(own, 0) == 0 ? what.substr(own.size()) : what};
        return outcome;
    }
    // The tools finish the layout as they finish a hand-made template.
    Outcome tooled = ApplyText(templ, laidOut);
    std::error_code ec;
    // Compared with the template on disk, not with the raw layout given to ApplyText. Without a
    // template the original is empty, so a successful layout counts as changed and gets written.
    tooled.original = fs::exists(_state->root / templ, ec) ? State::ReadText(_state->root / templ) : std::string();
    if (tooled.error) {
        tooled.rewritten = tooled.original;
    }
    return tooled;
}

Outcome AuthorTool::ApplyText(const std::string& relative, const std::string& text) {
    Outcome outcome;
    outcome.original = text;
    outcome.rewritten = outcome.original;
    // Built apart from the assets' own templates: a prefab's template must keep what the file says.
    Platform::Scene scene(relative, nullptr, &_state->registry);
    // The scene is declared outside the try block so that its notes can still be read after a
    // failure.
    try {
        const auto description = Platform::ParseSceneDocument(*_state->assets, relative, outcome.original,
                                                              State::KindOf(outcome.original));
        const auto roots = Platform::BuildScene(*description, scene, *_state->assets);
        // Taken before the first pass, while the objects are still as the file built them.
        const Platform::SceneSnapshot snapshot(*description, roots, *_state->assets);
        // Passes until nothing more changes: a goal above its collection in the file sees the new list
        // at the second pass. Buttons clear at the first, so later passes only restamp and recopy.
        std::string previous = outcome.original;
        // Stops at the first pass that gives the same text as the one before. A file already in
        // order takes one pass; one that settles at once takes two, the second only confirming.
        // Four is the limit, and the text of the last pass is then kept.
        for (int pass = 0; pass < 4; ++pass) {
            ValidatePass(roots);
            // Each rewrite starts from the original text, not from the previous result, so passes
            // do not stack edits on edits.
            const std::string now = snapshot.Rewrite(outcome.original);
            if (now == previous) {
                break;
            }
            previous = now;
        }
        // Reached only when no pass threw, so a half-validated text never becomes the result.
        outcome.rewritten = previous;
    } catch (const EditorHelper::ToolError& e) {
        // Only this error knows which object it concerns; the handlers below leave the object path
        // empty, and the finding then speaks of the whole file.
        outcome.error = Finding{relative, e.ObjectPath(), e.what()};
    } catch (const Platform::SceneLoadError& e) {
        outcome.error = Finding{relative, "", std::string("cannot be built:\n") + e.what()};
    } catch (const std::exception& e) {
        outcome.error = Finding{relative, "", e.what()};
    }
    // Collected whether or not the build succeeded, so warnings given before an error are still
    // shown.
    if (const auto* notes = scene.FindExtension<EditorHelper::ToolNotes>()) {
        for (const auto& n : notes->Notes()) {
            outcome.notes.push_back({relative, n.objectPath, n.message});
        }
    }
    if (outcome.error) {
        outcome.rewritten = outcome.original;
    }
    return outcome;
}

bool AuthorTool::Write(const std::string& relative, const std::string& text) {
    const fs::path target = _state->root / relative;
    // Beside the target, so the rename stays in one folder and need not cross file systems.
    const fs::path temporary = target.string() + ".author-tmp";
    bool written = false;
    {
        // Binary mode keeps line endings as they are in the text. The enclosing block closes the
        // stream before the file is renamed.
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f << text;
        // One test covers opening, writing and flushing, since a stream that failed earlier stays
        // failed.
        written = static_cast<bool>(f.flush());
    }
    std::error_code ec;
    if (written) {
        fs::rename(temporary, target, ec);
        written = !ec;
    }
    if (!written) {
        // The result of the removal is ignored: `written` is already false, and there may be no
        // temporary file to remove.
        fs::remove(temporary, ec);
    }
    return written;
}

// Notes come first and do not affect the result. An error returns before Write, and an unchanged
// file counts as success without being touched.
bool AuthorTool::Report(const std::string& shown, const std::string& relative, const Outcome& o, std::ostream& out,
                        std::ostream& err) {
    for (const auto& n : o.notes) {
        err << n.Text() << "\n";
    }
    if (o.error) {
        err << o.error->Text() << "\n";
        return false;
    }
    if (!o.Changed()) {
        out << shown << ": unchanged\n";
        return true;
    }
    if (!Write(relative, o.rewritten)) {
        err << shown << ": cannot be written\n";
        return false;
    }
    out << shown << ": "
        << (o.original.empty() ? std::string("written") : "written (" + FirstDifference(o.original, o.rewritten) + ")")
        << "\n";
    return true;
}

int AuthorTool::Run(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        // When the path cannot be resolved, `relative` is empty, but Apply then returns an error
        // and Report stops before using it. A failure sets the status and the remaining files are
        // still handled.
        if (!Report(file, _state->Relative(file, problem), Apply(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

int AuthorTool::FenceCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        if (!Report(file, _state->Relative(file, problem), Fence(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

int AuthorTool::LayoutCommand(const std::vector<std::string>& descriptions, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : descriptions) {
        std::string problem;
        // The template, not the description, is the file written, so it serves as both shown name
        // and target. For a file that is no description, Layout returns the error and neither is
        // used.
        const std::string templ = TemplateOfDescription(_state->Relative(file, problem));
        if (!Report(templ, templ, Layout(file), out, err)) {
            status = 1;
        }
    }
    return status;
}

namespace {

// Whether the outcome's file is as the tools make it, saying how it is not; `what` ends "..., at".
bool Holds(const Outcome& o, const std::string& what, std::ostream& out, std::ostream& err) {
    if (o.error) {
        err << o.error->Text() << "\n";
        return false;
    }
    // Differences go to `out` as the result of the check, while tool errors go to `err`.
    if (o.Changed()) {
        out << what << " " << FirstDifference(o.original, o.rewritten) << "\n";
        return false;
    }
    return true;
}

} // namespace

bool AuthorTool::CheckTemplate(const std::string& file, const std::string& relative, std::ostream& out, std::ostream& err) {
    const Outcome o = Apply(file);
    // Returns here rather than leaving it to Holds, so that a file the tools cannot process gives
    // one error and not a second from the checks below.
    if (o.error) {
        err << o.error->Text() << "\n";
        return false;
    }
    bool fine = Holds(o, file + ": would change at", out, err);
    if (const auto description = DescriptionOfTemplate(_state->root, relative)) {
        // `fine` stands last so that this check runs, and prints, even when the one above has
        // failed.
        fine = Holds(Layout(*description), file + ": is not what " + *description + " makes, at", out, err) && fine;
    } else if (o.original.find("\"name\": \"" + std::string(kFenceName) + " ") != std::string::npos) {
        // A hand-made template's fence follows its ring: moving a piece means laying the fence again.
        fine = Holds(Fence(file), file + ": its fence is not what fence lays beyond its ring, at", out, err) && fine;
    }
    return fine;
}

int AuthorTool::Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const auto& file : files) {
        std::string problem;
        const std::string relative = _state->Relative(file, problem);
        if (!relative.empty() && IsLayoutFile(relative)) {
            // A description is checked through its template, below; the kit through the descriptions.
            const std::string templ = TemplateOfDescription(relative);
            // A layout file that makes no template is passed over without a message.
            if (!templ.empty() && !Holds(Layout(relative), templ + ": is not what " + relative + " makes, at", out, err)) {
                status = 1;
            }
            // Descriptions must not go on to CheckTemplate, whose Apply refuses them.
            continue;
        }
        if (!CheckTemplate(file, relative, out, err)) {
            status = 1;
        }
    }
    return status;
}

// Without a `notes` list the assumption is dropped silently; the findings are the same either way.
std::vector<Finding> AuthorTool::Lint(const std::vector<std::string>& files, std::vector<Finding>* notes) {
    const LintModel model = ReadLintModel(*_state, files);
    if (const auto assumed = AssumedBarbers(model); assumed && notes != nullptr) {
        notes->push_back(*assumed);
    }
    return RunLint(model);
}

int AuthorTool::LintCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    std::vector<Finding> notes;
    const auto findings = Lint(files, &notes);
    for (const auto& n : notes) {
        err << n.Text() << "\n";
    }
    for (const auto& f : findings) {
        out << f.Text() << "\n";
    }
    // Only findings decide the exit code; a run with nothing but notes returns 0.
    return findings.empty() ? 0 : 1;
}

} // namespace Quillmere::Authoring
