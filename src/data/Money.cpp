#include "data/Money.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
    // Stops at the ends of the 32-bit range: a rich player's reward must not turn into a debt.
    const int64_t sum = static_cast<int64_t>(_dataSource->GetInt(MoneyKey)) + amount;
    _dataSource->SetInt(MoneyKey, static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                                           std::numeric_limits<int32_t>::max())));
}

} // namespace Quillmere::MainMenu::Economy
