#pragma once

#include "data/KeyValueDataSource.h"

namespace Quillmere::MainMenu::Data {

// The key-value store over the player preferences. Every write is saved at once.
class DataSourcePlayerPrefs final : public Quillmere::Data::KeyValueDataSource {
public:
    // `prefs` must outlive the store.
    explicit DataSourcePlayerPrefs(Platform::PlayerPrefs& prefs) : _prefs(prefs) {}

    int32_t GetInt(const std::string& key) override;
    void SetInt(const std::string& key, int32_t value) override;
    // Only a stored 1 reads as true.
    bool GetBool(const std::string& key) override;
    void SetBool(const std::string& key, bool value) override;
    bool HasKey(const std::string& key) override;

private:
    Platform::PlayerPrefs& _prefs;
};

} // namespace Quillmere::MainMenu::Data
