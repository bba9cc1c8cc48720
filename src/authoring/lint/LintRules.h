#pragma once

#include "authoring/lint/LintModel.h"
#include "authoring/tool/Finding.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillmere::Authoring {

// A rule of the lint: what it finds in one file of the model, or across all of them.
struct LintRule {
    const char* name;
    std::vector<Finding> (*inFile)(const LintModel&, const LintFile&) = nullptr;
    std::vector<Finding> (*acrossFiles)(const LintModel&) = nullptr;
};

// A file that is not there, or whose own check fails (missing art or sounds, a factory naming a
// prefab that is not there, a cloud clip without its event).
std::vector<Finding> FileProblems(const LintModel&, const LintFile& f);
// The goal's lists: empty, a hair twice, an entry that names nothing.
std::vector<Finding> GoalLists(const LintModel&, const LintFile& f);
// A prefab without a single Shavable.
std::vector<Finding> PrefabWithoutHairs(const LintModel&, const LintFile& f);
// Two hairs at the same position.
std::vector<Finding> StackedHairs(const LintModel&, const LintFile& f);
// Cutting layers: a collection's, else the barbers' Cutter layer.
std::vector<Finding> CuttingLayers(const LintModel& m, const LintFile& f);
// A point beyond a ring where a barber touches no border piece.
std::vector<Finding> RingFenced(const LintModel& m, const LintFile& f);
// Hairs under a border piece or outside the ring, by collider boxes.
std::vector<Finding> HairsInsideTheRing(const LintModel&, const LintFile& f);
// Hairs no barber can reach from the landing point, across every border of the file.
std::vector<Finding> ReachableFromTheLanding(const LintModel& m);
// A monster prefab given that no MonsterFactory of the given scenes lists.
std::vector<Finding> MonstersInTheFactory(const LintModel& m);

// Every rule, in the order the report gives them: the rules of one file, file by file, then those
// across the files.
const std::vector<LintRule>& LintRules();

// What the lint assumed: the shipped barbers when no scene given holds barbers.
std::optional<Finding> AssumedBarbers(const LintModel& m);

// Every rule over the model.
std::vector<Finding> RunLint(const LintModel& m);

} // namespace Quillmere::Authoring
