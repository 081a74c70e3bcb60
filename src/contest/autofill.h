#pragma once
// Which words of a received line are the exchange meant for us: the ones
// after the report (599 or 5NN, also in letters shift), in a line that names
// our call or follows our transmission, a repeated value first.
#include "contest/exchange.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct HeardExchange {
    ExchangeKind kind = ExchangeKind::Serial;
    std::string_view my_call;
    std::string_view their_call; // the station being worked: what it is expected to send
    bool follows_our_tx = false; // the line is the first one heard after our transmission
};

// The line's words as the rule reads them: trimmed as the view trims a
// word, upper-cased, split at "-" ("599-023" is two words).
std::vector<std::string> exchange_words(std::string_view line);

// The received exchange in the kind's form ("023", "05", "14 MA", "ON"),
// or nothing: also for Free, whose exchange has no form to recognise.
std::optional<std::string> received_exchange(std::string_view line, const HeardExchange& h);

// Words that are never the number, whatever their letters read as.
bool is_exchange_stop_word(std::string_view word);
// 599 or 5NN, as figures or in letters shift (TOO, TNN).
bool is_report_word(std::string_view word);

} // namespace zeb
