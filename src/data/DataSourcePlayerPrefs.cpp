#include "data/DataSourcePlayerPrefs.h"

#include "platform/prefs/PlayerPrefs.h"

namespace Quillmere::Data {

std::shared_ptr<KeyValueDataSource> KeyValueDataSource::DataSourcePlayerPrefs(Platform::PlayerPrefs& prefs) {
    return std::make_shared<MainMenu::Data::DataSourcePlayerPrefs>(prefs);
}

} // namespace Quillmere::Data

namespace Quillmere::MainMenu::Data {

int32_t DataSourcePlayerPrefs::GetInt(const std::string& key) { return _prefs.GetInt(key); }

void DataSourcePlayerPrefs::SetInt(const std::string& key, int32_t value) {
    _prefs.SetInt(key, value);
    _prefs.Save();
}

bool DataSourcePlayerPrefs::GetBool(const std::string& key) { return _prefs.GetInt(key) == 1; }

void DataSourcePlayerPrefs::SetBool(const std::string& key, bool value) {
    _prefs.SetInt(key, value ? 1 : 0);
    _prefs.Save();
}

bool DataSourcePlayerPrefs::HasKey(const std::string& key) { return _prefs.HasKey(key); }

void DataSourcePlayerPrefs::SetDefaultInt(const std::string& key, int32_t value) {
    _prefs.SetInt(key, value);
    _prefs.SaveSoon();
}

void DataSourcePlayerPrefs::SetDefaultBool(const std::string& key, bool value) {
    _prefs.SetInt(key, value ? 1 : 0);
    _prefs.SaveSoon();
}

} // namespace Quillmere::MainMenu::Data
