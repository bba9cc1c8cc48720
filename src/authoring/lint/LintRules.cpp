/*
 * Holds the lint's rules and runs them over a model that has already been read. A rule turns what
 * it dislikes into findings made of a file, an object path and a message, and changes nothing in
 * the model. Files that failed to build mostly need no special care, because their object, hair
 * and border lists are empty and the loops over them do nothing. Rules about one file come first,
 * then those that need all files together. The geometric rules share the same barber measurements,
 * taken from the model or from the defaults of ReachLevel.
 */
#include "authoring/lint/LintRules.h"

#include "authoring/layout/LevelLayout.h"
#include "authoring/lint/LintGeometry.h"
#include "authoring/reach/Reach.h"
#include "goal/Hairs.h"
#include "goal/HairsCollection.h"
#include "monster/MonsterView.h"
#include "player/Borders.h"
#include "player/LooseTrigger.h"
#include "platform/core/Bounds.h"
#include "platform/physics/Collider2D.h"

#include <fmt/format.h>

#include <set>

namespace Quillmere::Authoring {

namespace {

// The border pieces of one Borders: the ring's (every piece but the fence's) and all of them.
struct BorderPieces {
    // One entry for each collider, so a piece with two colliders appears twice.
    std::vector<std::pair<const Platform::GameObject*, const Platform::Collider2D*>> pieces;
    // Empty when no piece outside the fence has a collider; callers then skip this Borders.
    std::optional<Platform::Bounds2D> ring; // the ring's bounding box
    std::vector<WorldCollider> ringShapes;
    std::vector<WorldCollider> allShapes;
};

BorderPieces PiecesOf(const Gameplay::Rules::Borders& b) {
    BorderPieces out;
    for (const auto& piece : b.Pieces()) {
        const auto* t = piece.Get();
        if (t == nullptr) {
            continue;
        }
        // The fence is told apart by name alone: the name must start with kFenceName and a space.
        // Renaming a fence piece would make it part of the ring and stretch the ring's box.
        const bool fence = t->GetGameObject().Name().rfind(std::string(kFenceName) + " ", 0) == 0;
        for (const auto* c : t->GetGameObject().GetComponents<Platform::Collider2D>()) {
            const Platform::Bounds2D box = c->WorldBounds();
            out.pieces.emplace_back(&t->GetGameObject(), c);
            out.allShapes.push_back(c->WorldShapes());
            if (fence) {
                continue;
            }
            out.ringShapes.push_back(c->WorldShapes());
            if (!out.ring) {
                // The first box is taken as it is; growing from a default box could pull in a
                // point where no piece stands.
                out.ring = box;
            } else {
                // Adding both extreme corners covers the whole box. Boxes spanning 0 to 2 and 5 to
                // 6 in x give a ring from 0 to 6.
                Platform::Bounds::Encapsulate(*out.ring, box.min);
                Platform::Bounds::Encapsulate(*out.ring, box.max);
            }
        }
    }
    return out;
}

// The barbers the reach and the fence are judged for: a given scene's, else the shipped ones.
ReachLevel BarbersLevel(const LintModel& m) {
    ReachLevel level;
    // Without barbers in the model the level keeps its default measurements, the same ones
    // AssumedBarbers reports.
    if (m.barbers) {
        level.arm = m.barbers->arm;
        level.cutRadius = m.barbers->cutRadius;
        level.clearRadius = m.barbers->clearRadius;
    }
    return level;
}

// Must hold before ReachLevelOf is called, which follows f.view without a check.
bool HasReachSearch(const LintFile& f) { return f.Built() && f.view != nullptr && !f.hairs.empty(); }

// Where the first pivot stands, the pieces and the hairs of a file, for the reach search.
ReachLevel ReachLevelOf(const LintModel& m, const LintFile& f) {
    ReachLevel level = BarbersLevel(m);
    const Platform::Vector3 landing = f.view->LandingPoint()->Position();
    // The landing point lies midway between two level pivots, so the first stands half an arm to
    // its left. A landing at (2, 1) with an arm of 3 puts it at (0.5, 1).
    level.firstPivot = {landing.x - level.arm * 0.5f, landing.y};
    // Pieces of all Borders go in together, fence included, so the search meets the file's borders
    // as a whole.
    for (const Gameplay::Rules::Borders* b : f.borders) {
        for (const auto& piece : b->Pieces()) {
            if (const auto* t = piece.Get()) {
                level.pieces.push_back(WorldCollidersOf(t->GetGameObject()));
            }
        }
    }
    for (const Shavable* s : f.hairs) {
        // Added even when a hair has no collider, so that index i here stays index i in f.hairs.
        level.hairs.push_back(WorldCollidersOf(s->GetGameObject()));
    }
    return level;
}

} // namespace

std::vector<Finding> FileProblems(const LintModel&, const LintFile& f) {
    std::vector<Finding> out;
    if (f.relative.empty()) {
        out.push_back({f.given, "", f.problem});
    }
    for (const auto& p : f.loadProblems) {
        // A finding already carries its file, so a leading "path: " is cut off to avoid printing
        // it twice. Problems that start otherwise pass unchanged.
        const std::string own = f.relative + ": ";
        out.push_back({f.relative, "", p.rfind(own, 0) == 0 ? p.substr(own.size()) : p});
    }
    return out;
}

std::vector<Finding> GoalLists(const LintModel&, const LintFile& f) {
    std::vector<Finding> out;
    for (Platform::GameObject* o : f.objects) {
        const auto* goal = o->GetComponent<Goal::Hairs>();
        if (goal == nullptr) {
            continue;
        }
        if (goal->Shavables().empty()) {
            out.push_back({f.relative, o->Path(), "no hairs: the Hairs list is empty"});
        }
        std::set<const Shavable*> seen;
        for (size_t i = 0; i < goal->Shavables().size(); ++i) {
            const Shavable* s = goal->Shavables()[i].Get();
            if (s == nullptr) {
                // Entries are counted from 1 in the message, so index 0 is reported as entry 1.
                out.push_back({f.relative, o->Path(), fmt::format("Hairs entry {} names no hair", i + 1)});
            } else if (!seen.insert(s).second) {
                // Reported at each repeat: a hair listed three times gives two findings. Empty
                // entries are caught above and never count as repeats of each other.
                out.push_back({f.relative, o->Path(), "hair '" + s->GetGameObject().Path() + "' is listed twice in Hairs"});
            }
        }
    }
    return out;
}

std::vector<Finding> PrefabWithoutHairs(const LintModel&, const LintFile& f) {
    // Built() has to be asked first, because description is null for a file that failed.
    if (f.Built() && f.description->isPrefab && f.hairs.empty()) {
        return {{f.relative, f.roots.front()->Path(), "no hairs: the prefab holds no Shavable"}};
    }
    return {};
}

std::vector<Finding> StackedHairs(const LintModel&, const LintFile& f) {
    std::vector<Finding> out;
    const auto& hairs = f.hairs;
    for (size_t i = 0; i < hairs.size(); ++i) {
        const Platform::Vector3 p = hairs[i]->GetTransform().Position();
        // Looking only at earlier hairs reports a pair once, and the break limits each hair to one
        // finding. Three hairs on one spot give two findings, both naming the first.
        for (size_t j = 0; j < i; ++j) {
            const Platform::Vector3 q = hairs[j]->GetTransform().Position();
            // Two Shavables on the same object share its position by nature and are not a stack.
            // Positions must be exactly equal, depth included, so hairs that are merely close
            // pass.
            if (&hairs[j]->GetGameObject() != &hairs[i]->GetGameObject() && p.x == q.x && p.y == q.y && p.z == q.z) {
                out.push_back({f.relative, hairs[i]->GetGameObject().Path(),
                               "stacked on hair '" + hairs[j]->GetGameObject().Path() + "' (the same position)"});
                break;
            }
        }
    }
    return out;
}

std::vector<Finding> CuttingLayers(const LintModel& m, const LintFile& f) {
    std::vector<Finding> out;
    for (const Shavable* s : f.hairs) {
        const auto it = f.collected.find(s);
        // The collection's mask wins, then the Cutter layer turned from an index into a mask, so
        // that layer 8 becomes 256. With neither, the hair's own mask is the wanted one and the
        // comparison below cannot fail.
        const int32_t wanted = it != f.collected.end() ? it->second->Layer().value
                               : m.cutter              ? static_cast<int32_t>(1u << *m.cutter)
                                                       : s->Layer().value;
        if (s->Layer().value != wanted) {
            out.push_back({f.relative, s->GetGameObject().Path(),
                           fmt::format("layers not stamped: cutting layer mask {} where {} expects {}", s->Layer().value,
                                       it != f.collected.end() ? "its HairsCollection" : "the Cutter layer", wanted)});
        }
    }
    return out;
}

std::vector<Finding> RingFenced(const LintModel& m, const LintFile& f) {
    std::vector<Finding> out;
    const ReachLevel barbers = BarbersLevel(m);
    for (const Gameplay::Rules::Borders* b : f.borders) {
        const BorderPieces pieces = PiecesOf(*b);
        if (!pieces.ring) {
            continue;
        }
        // The smaller barber's radius is the strict choice, since a larger circle would touch
        // pieces that the smaller one slips past. At most one open point is reported for each
        // Borders.
        if (const auto open = Unfenced(pieces.ringShapes, pieces.allShapes, *pieces.ring, barbers.arm, barbers.clearRadius)) {
            out.push_back({f.relative, b->GetGameObject().Path(),
                           fmt::format("the outside of the ring is not fenced: a barber at ({:.2f}, {:.2f}), "
                                       "beyond the ring, touches no border piece",
                                       open->x, open->y)});
        }
    }
    return out;
}

std::vector<Finding> HairsInsideTheRing(const LintModel&, const LintFile& f) {
    std::vector<Finding> out;
    for (const Gameplay::Rules::Borders* b : f.borders) {
        const BorderPieces pieces = PiecesOf(*b);
        if (!pieces.ring) {
            continue;
        }
        const Platform::Bounds2D& ring = *pieces.ring;
        for (const Shavable* s : f.hairs) {
            const Platform::Vector3 p = s->GetTransform().Position();
            // Measured by the hair's position against the ring's bounding box; a position exactly
            // on the edge counts as inside.
            if (p.x < ring.min.x || p.x > ring.max.x || p.y < ring.min.y || p.y > ring.max.y) {
                out.push_back({f.relative, s->GetGameObject().Path(), "outside the border ring of '" + b->GetGameObject().Path() + "'"});
                // A hair outside the ring gets this one finding and is not compared with the
                // pieces as well.
                continue;
            }
            for (const auto* c : s->GetGameObject().GetComponents<Platform::Collider2D>()) {
                // Fence pieces are compared too. Each overlapping pair of colliders gives its own
                // finding, so one hair can be reported several times.
                for (const auto& [piece, collider] : pieces.pieces) {
                    if (CollidersOverlap(*c, *collider)) {
                        out.push_back({f.relative, s->GetGameObject().Path(),
                                       "under border piece '" + piece->Path() + "' (their colliders overlap)"});
                    }
                }
            }
        }
    }
    return out;
}

std::vector<Finding> ReachableFromTheLanding(const LintModel& m) {
    // The two lists grow together, so searched[l] is the file behind levels[l] and behind the
    // results in reached[l]. Files without a landing point or hairs enter neither.
    std::vector<const LintFile*> searched;
    std::vector<ReachLevel> levels;
    for (const LintFile& f : m.files) {
        if (HasReachSearch(f)) {
            searched.push_back(&f);
            levels.push_back(ReachLevelOf(m, f));
        }
    }
    // All levels are handed over in one call, which is why this rule works across files and not
    // file by file.
    const auto reached = ReachableHairsOfLevels(levels);
    std::vector<Finding> out;
    for (size_t l = 0; l < searched.size(); ++l) {
        for (size_t i = 0; i < reached[l].size(); ++i) {
            if (!reached[l][i]) {
                out.push_back({searched[l]->relative, searched[l]->hairs[i]->GetGameObject().Path(), "no barber can reach this hair"});
            }
        }
    }
    return out;
}

std::vector<Finding> MonstersInTheFactory(const LintModel& m) {
    // Sets make a prefab given twice count once and put the findings in path order, whatever order
    // the files came in.
    std::set<std::string> monsterPrefabs;
    std::set<std::string> named;
    bool sawFactory = false;
    for (const LintFile& f : m.files) {
        if (!f.Built()) {
            continue;
        }
        // Only a path that begins with this folder marks a monster; the same words deeper in a
        // path do not.
        if (f.relative.rfind("prefabs/monsters/", 0) == 0) {
            monsterPrefabs.insert(f.relative);
        }
        sawFactory = sawFactory || f.hasFactory;
        // Lists from all files are merged, so being named by any one factory is enough.
        named.insert(f.factoryPrefabs.begin(), f.factoryPrefabs.end());
    }
    std::vector<Finding> out;
    // When no given file holds a factory there is nothing to compare with, and linting a lone
    // monster prefab stays quiet. A factory with an empty list does count, and every monster is
    // then reported.
    if (sawFactory) {
        for (const auto& prefab : monsterPrefabs) {
            if (named.count(prefab) == 0) {
                out.push_back({prefab, "", "no MonsterFactory of the given scenes lists this monster"});
            }
        }
    }
    return out;
}

const std::vector<LintRule>& LintRules() {
    // Built on the first call and kept, so the returned reference stays valid. An entry fills one
    // of the two function slots and leaves the other null, and RunLint uses that to pick its pass.
    static const std::vector<LintRule> rules{
        {"file problems", FileProblems},
        {"goal lists", GoalLists},
        {"prefab without hairs", PrefabWithoutHairs},
        {"stacked hairs", StackedHairs},
        {"cutting layers", CuttingLayers},
        {"ring fenced", RingFenced},
        {"hairs inside the ring", HairsInsideTheRing},
        {"reachable from the landing", nullptr, ReachableFromTheLanding},
        {"monsters in the factory", nullptr, MonstersInTheFactory},
    };
    return rules;
}

std::optional<Finding> AssumedBarbers(const LintModel& m) {
    if (m.barbers) {
        return std::nullopt;
    }
    for (const LintFile& f : m.files) {
        // Worth saying only if some file really gets a reach search. The first such file carries
        // the note, and the rest are not looked at.
        if (HasReachSearch(f)) {
            // A fresh ReachLevel holds the very defaults that BarbersLevel falls back on, so the
            // numbers in the message are those the rules used.
            const ReachLevel level;
            return Finding{f.relative, "",
                           fmt::format("no scene with the barbers given: hairs are checked for an arm of {} and a barber radius "
                                       "of {}, the shipped barbers'",
                                       level.arm, level.cutRadius)};
        }
    }
    return std::nullopt;
}

std::vector<Finding> RunLint(const LintModel& m) {
    std::vector<Finding> findings;
    const auto add = [&](std::vector<Finding> found) {
        findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    };
    // Files form the outer loop, so all findings about one file stay together, in rule order
    // within it.
    for (const LintFile& f : m.files) {
        for (const LintRule& rule : LintRules()) {
            if (rule.inFile != nullptr) {
                add(rule.inFile(m, f));
            }
        }
    }
    // Run once for the whole model, after the last file; inside the loop above these findings
    // would repeat for each file.
    for (const LintRule& rule : LintRules()) {
        if (rule.acrossFiles != nullptr) {
            add(rule.acrossFiles(m));
        }
    }
    return findings;
}

} // namespace Quillmere::Authoring
