#include "app/model/autofill.h"

#include "log/qso.h"
#include "util/strings.h"

namespace zeb {

void autofill(const std::vector<HeardWord>& heard, QsoEntry& qso, std::string_view last_logged_call) {
    for (const HeardWord& h : heard) {
        if (h.what == HeardWord::What::Call) {
            if (trim_space(qso.call).empty() && h.value != last_logged_call) qso.call = h.value;
        } else if (!trim_space(qso.call).empty() && trim_space(qso.srx).empty()) {
            qso.srx = h.value;
        }
    }
}

} // namespace zeb
