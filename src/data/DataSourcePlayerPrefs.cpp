#include "data/DataSourcePlayerPrefs.h"

#include "platform/core/Engine.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::Data {

std::shared_ptr<KeyValueDataSource> KeyValueDataSource::DataSourcePlayerPrefs() {
    return std::make_shared<MainMenu::Data::DataSourcePlayerPrefs>();
}

} // namespace Quillmere::Data

namespace Quillmere::MainMenu::Data {

namespace {
Platform::PlayerPrefs& Prefs() { return Platform::Engine::Current().Prefs(); }
} // namespace

int32_t DataSourcePlayerPrefs::GetInt(const std::string& key) { return Prefs().GetInt(key); }

void DataSourcePlayerPrefs::SetInt(const std::string& key, int32_t value) {
    Prefs().SetInt(key, value);
    Prefs().Save();
}

bool DataSourcePlayerPrefs::GetBool(const std::string& key) { return Prefs().GetInt(key) == 1; }

void DataSourcePlayerPrefs::SetBool(const std::string& key, bool value) {
    Prefs().SetInt(key, value ? 1 : 0);
    Prefs().Save();
}

bool DataSourcePlayerPrefs::HasKey(const std::string& key) { return Prefs().HasKey(key); }

} // namespace Quillmere::MainMenu::Data
