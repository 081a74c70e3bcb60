// The contest files and the exchange rules on any input: cty.dat is either
// refused with a message naming a line or read into a table whose lookups
// hold; MASTER.SCP always reads, and every match contains what was typed;
// the received exchange and the typed exchange keep their forms.
#include "contest/autofill.h"
#include "contest/country.h"
#include "contest/scp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto table = zeb::CountryTable::parse(text);
    if (!table && !std::string_view(table.error()).starts_with("cty.dat")) std::abort();
    const zeb::ScpList scp = zeb::ScpList::parse(text);
    // Calls made of the input's own pieces, split where it has line feeds and commas.
    for (std::size_t start = 0; start < text.size() && start < 4096;) {
        std::size_t end = text.find_first_of("\n,;", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, std::min<std::size_t>(end - start, 24));
        if (table) {
            if (const auto c = table.value().lookup(piece)) {
                if (!c->entity || c->cq_zone < 1 || c->cq_zone > 40 || c->continent.size() != 2) std::abort();
            }
        }
        for (std::string_view m : scp.matches(piece, 8)) {
            if (m.find(piece) == std::string_view::npos) std::abort();
        }
        zeb::HeardExchange h;
        h.kind = static_cast<zeb::ExchangeKind>(piece.size() % 5);
        h.my_call = "IK2ZEB";
        h.follows_our_tx = true;
        if (const auto x = zeb::received_exchange(piece, h); x && x->empty()) std::abort();
        const std::string tidy = zeb::tidy_exchange(piece);
        if (zeb::tidy_exchange(tidy) != tidy) std::abort();
        start = end + 1;
    }
    return 0;
}
