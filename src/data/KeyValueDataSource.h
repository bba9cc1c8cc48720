#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class PlayerPrefs;
}

namespace Quillmere::Data {

// The store of named integers and booleans that the persisted models read and write.
class KeyValueDataSource {
public:
    virtual ~KeyValueDataSource() = default;

    virtual int32_t GetInt(const std::string& key) = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual bool GetBool(const std::string& key) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // A first value that a later start would write again the same way: a store may keep it from
    // disk a little longer (the game's saves it with the frame's other writes).
    virtual void SetDefaultInt(const std::string& key, int32_t value) { SetInt(key, value); }
    virtual void SetDefaultBool(const std::string& key, bool value) { SetBool(key, value); }

    // The store of the game: a new object on every call, all of them over `prefs`, which must outlive
    // them.
    static std::shared_ptr<KeyValueDataSource> DataSourcePlayerPrefs(Platform::PlayerPrefs& prefs);

protected:
    KeyValueDataSource() = default;
};

} // namespace Quillmere::Data
