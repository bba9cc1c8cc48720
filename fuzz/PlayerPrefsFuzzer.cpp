// The saved preferences as the game starts from them: the input is prefs.json in the data folder,
// loaded by PlayerPrefs. A file that reads is saved and read back unchanged; one that does not is
// kept aside byte for byte, never lost.

#include "fuzz/Sandbox.h"

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Fuzzing::Sandbox::Get().FreshData();
    const std::string input = Fuzzing::Text(data, size);
    {
        std::ofstream out(folder / "prefs.json", std::ios::binary);
        out << input;
    }
    Platform::Log log;
    Platform::PlayerPrefs prefs(folder, &log);
    if (!prefs.SetAsidePath().empty()) {
        Fuzzing::Require(!std::filesystem::exists(folder / "prefs.json"), "an unreadable file is moved aside");
        Fuzzing::Require(ReadFile(prefs.SetAsidePath()) == input, "the file kept aside holds what was read");
        return 0;
    }
    // Durability is the sync's business, not this test's: skip the disk flushes.
    prefs.SetSyncFunctionForTests([](int) { return 0; });
    Fuzzing::Require(prefs.Save(), "values that loaded are saved");
    Platform::PlayerPrefs again(folder, &log);
    Fuzzing::Require(again.SetAsidePath().empty(), "a saved file reads");
    Fuzzing::Require(again.Values() == prefs.Values(), "a saved file reads back the values that were saved");
    return 0;
}
