#pragma once

#include "data/KeyValueDataSource.h"

namespace Quillmere::MainMenu::Data {

// The key-value store over the player preferences. Every write is saved at once; a default soon.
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
    // Saved soon rather than at once (see PlayerPrefs::SaveSoon).
    void SetDefaultInt(const std::string& key, int32_t value) override;
    void SetDefaultBool(const std::string& key, bool value) override;

private:
    Platform::PlayerPrefs& _prefs;
};

} // namespace Quillmere::MainMenu::Data
