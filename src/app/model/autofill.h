#pragma once
// Contest auto-fill, applied where the received text meets the QSO being
// entered: the first call heard fills an empty call, and the exchange is read
// from a received line by its place after the report (contest/autofill.h).
#include "app/model/receive_text.h"
#include "contest/exchange.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct QsoEntry;

struct AutofillRules {
    ExchangeKind kind = ExchangeKind::Serial;
    std::string_view my_call;
    std::string_view last_logged_call; // heard again right after logging: not proposed
    bool fill = true;                  // false: the exchanges are only read, for the chips
};

// Fills the QSO's empty call and received exchange from what was heard; the
// exchanges read, oldest first.
std::vector<std::string> autofill(const std::vector<HeardWord>& heard, QsoEntry& qso, const AutofillRules& rules);

} // namespace zeb
