#pragma once
// Contest auto-fill, applied where the received text meets the QSO being
// entered: the words heard fill the QSO's empty fields.
#include "app/model/receive_text.h"

#include <string_view>
#include <vector>

namespace zeb {

struct QsoEntry;

// A call heard goes into an empty call field unless it is the call just
// logged; a serial heard goes into an empty received number once there is a call.
void autofill(const std::vector<HeardWord>& heard, QsoEntry& qso, std::string_view last_logged_call);

} // namespace zeb
