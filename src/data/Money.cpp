#include "data/Money.h"

#include "platform/core/Errors.h"

namespace Quillmere::MainMenu::Economy {

Money::Money(std::shared_ptr<Quillmere::Data::KeyValueDataSource> dataSource) : _dataSource(std::move(dataSource)) {
    if (!_dataSource) {
        throw Platform::InvalidOperationError("Money needs a store");
    }
    if (!_dataSource->HasKey(MoneyKey)) {
        _dataSource->SetDefaultInt(MoneyKey, StartMoneyAmount);
    }
}

int32_t Money::Amount() const { return _dataSource->GetInt(MoneyKey); }

void Money::Add(int32_t amount) {
    // Wraps like the 32-bit arithmetic of the stored value instead of overflowing.
    const auto sum = static_cast<uint32_t>(_dataSource->GetInt(MoneyKey)) + static_cast<uint32_t>(amount);
    _dataSource->SetInt(MoneyKey, static_cast<int32_t>(sum));
}

} // namespace Quillmere::MainMenu::Economy
