// An asset type whose check reads all that loading needs: read once, by the check, and still looked
// for again when it is loaded.

#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Counts how often a registered reader runs, to show that Check and Get share one reading of a
// file. The fixture registers a reader for .note files that raises a counter, reports a problem
// for empty text and otherwise returns the note. The tests call Check and Get in turn and compare
// the counter, the text, or the error for a file that is empty or has gone.
struct Note {
    std::string text;
};

} // namespace

template <>
struct Platform::AssetTraits<Note> {
    static constexpr const char* Name = "note";
};

namespace {

using namespace Platform;

class ReadingCheck : public ::testing::Test {
protected:
    ReadingCheck() {
        _assets.RegisterType<Note>({".note"}, [this](const std::filesystem::path& p, std::string& problem) {
            ++reads;
            std::ifstream in(p, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.empty()) {
                problem = "the note is empty";
                // Spelled out as an empty shared_ptr because both returns of a lambda with a
                // deduced type must agree.
                return std::shared_ptr<Note>();
            }
            return std::make_shared<Note>(Note{text});
        });
    }

    Testing::TempDir _dir{"quillmere-reads"};
    Project _project;
    ComponentRegistry _registry;
    AssetDatabase _assets{_dir.Path(), _project, _registry};
    int reads = 0;
};

TEST_F(ReadingCheck, WhatTheCheckReadIsWhatGetGivesReadOnce) {
    _dir.Write("a.note", "first");
    EXPECT_EQ(_assets.Check<Note>("a.note"), "");
    EXPECT_EQ(_assets.Check<Note>("./a.note"), "") << "another spelling of the same file";
    EXPECT_EQ(reads, 1);
    ASSERT_NE(_assets.Get<Note>("a.note"), nullptr);
    EXPECT_EQ(_assets.Get<Note>("a.note")->text, "first");
    EXPECT_EQ(reads, 1);
    // Never checked: Get reads it itself, once.
    _dir.Write("b.note", "second");
    EXPECT_EQ(_assets.Get<Note>("b.note")->text, "second");
    EXPECT_EQ(_assets.Get<Note>("b.note")->text, "second");
    // One read for a.note and one for b.note make 2; the second Get of b.note added none.
    EXPECT_EQ(reads, 2);
}

TEST_F(ReadingCheck, AProblemIsTheChecksAndAFileGoneSinceItsCheckDoesNotLoad) {
    _dir.Write("empty.note", "");
    EXPECT_EQ(_assets.Check<Note>("empty.note"), "asset 'empty.note': the note is empty");
    EXPECT_THROW(_assets.Get<Note>("empty.note"), AssetError);
    _dir.Write("gone.note", "here");
    EXPECT_EQ(_assets.Check<Note>("gone.note"), "");
    // The check has already passed, so only another look at the disk can make Get throw.
    std::filesystem::remove(_dir.Path() / "gone.note");
    EXPECT_THROW(_assets.Get<Note>("gone.note"), AssetError);
}

} // namespace
