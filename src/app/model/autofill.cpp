/*
 * Goes through the heard words in order, so a call filled from one word is already in the QSO when
 * a later exchange is read against it.
 */
#include "app/model/autofill.h"

#include "contest/autofill.h"
#include "log/qso.h"
#include "util/strings.h"

namespace zeb {

std::vector<std::string> autofill(const std::vector<HeardWord>& heard, QsoEntry& qso, const AutofillRules& rules) {
    std::vector<std::string> read;
    for (const HeardWord& h : heard) {
        if (h.what == HeardWord::What::Call) {
            if (rules.fill && trim_space(qso.call).empty() && h.value != rules.last_logged_call) qso.call = h.value;
            continue;
        }
        const HeardExchange ask{rules.kind, rules.my_call, trim_space(qso.call), h.after_tx};
        std::optional<std::string> got = received_exchange(h.value, ask);
        if (!got) continue;
        // The first exchange fills srx and later ones leave it; got is copied because it is moved
        // next.
        if (rules.fill && !trim_space(qso.call).empty() && trim_space(qso.srx).empty()) qso.srx = *got;
        read.push_back(std::move(*got));
    }
    return read;
}

} // namespace zeb
