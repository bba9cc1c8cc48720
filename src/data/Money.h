#pragma once

#include "data/KeyValueDataSource.h"

#include <memory>

namespace Quillmere::MainMenu::Economy {

// The coin balance. Holds no value of its own: every read and write goes to the store.
class Money {
public:
    static constexpr const char* MoneyKey = "Money";
    static constexpr int32_t StartMoneyAmount = 100;

    // A first balance of StartMoneyAmount is stored when missing. A null store is refused
    // (InvalidOperationError).
    explicit Money(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource);

    int32_t Amount() const;
    // Any amount, negative included; the balance stops at the 32-bit limits rather than wrapping.
    void Add(int32_t amount);

private:
    const std::shared_ptr<Quillmere::Data::KeyValueDataSource> _dataSource;
};

} // namespace Quillmere::MainMenu::Economy
