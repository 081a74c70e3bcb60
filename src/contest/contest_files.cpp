#include "contest/contest_files.h"

#include "platform/ports/files.h"

#include <system_error>
#include <utility>

namespace zeb {

namespace fs = std::filesystem;

ContestFiles::ContestFiles(fs::path folder) : folder_(std::move(folder)) {}

ContestFiles::~ContestFiles() {
    if (reading_.valid()) reading_.wait();
}

ContestFiles::Stamp ContestFiles::stamp_of(const fs::path& file) {
    std::error_code ec;
    Stamp s;
    if (!fs::is_regular_file(file, ec)) return s;
    s.exists = true;
    s.size = fs::file_size(file, ec);
    s.time = fs::last_write_time(file, ec);
    return s;
}

ContestFiles::Reading ContestFiles::read(fs::path folder, bool cty, bool scp) {
    Reading r;
    if (cty) {
        const FileRead f = read_file(folder / CTY_FILE);
        if (f.text) r.cty = CountryTable::parse(*f.text);
        else if (f.missing) r.cty_gone = true;
        else r.cty = Error{"cty.dat non letto: " + f.error};
    }
    if (scp) {
        const FileRead f = read_file(folder / SCP_FILE);
        if (f.text) r.scp = ScpList::parse(*f.text);
        else if (f.missing) r.scp_gone = true;
        else r.scp_error = "MASTER.SCP non letto: " + f.error;
    }
    return r;
}

std::vector<ContestFilesNews> ContestFiles::take(Reading r) {
    ++revision_;
    std::vector<ContestFilesNews> news;
    if (r.cty_gone) {
        countries_.reset();
        news.push_back({CTY_FILE, {}});
    }
    if (r.cty && r.cty->ok()) {
        countries_ = std::make_unique<const CountryTable>(std::move(*r.cty).value());
        const std::size_t n = countries_->entities().size();
        news.push_back({CTY_FILE, "cty.dat letto: " + std::to_string(n) + (n == 1 ? " paese" : " paesi")});
    } else if (r.cty) {
        std::string text = r.cty->error();
        if (countries_) text += " (resta la tabella letta prima)";
        news.push_back({CTY_FILE, std::move(text), true});
    }
    if (r.scp_gone) {
        scp_.reset();
        news.push_back({SCP_FILE, {}});
    }
    if (r.scp) {
        scp_ = std::make_unique<const ScpList>(std::move(*r.scp));
        const std::size_t n = scp_->size();
        news.push_back({SCP_FILE, "MASTER.SCP letto: " + std::to_string(n) + (n == 1 ? " nominativo" : " nominativi")});
    } else if (!r.scp_error.empty()) {
        news.push_back({SCP_FILE, std::move(r.scp_error), true});
    }
    return news;
}

std::vector<ContestFilesNews> ContestFiles::poll(std::chrono::steady_clock::time_point now) {
    if (reading_.valid()) {
        if (reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return {};
        return take(reading_.get());
    }
    if (last_look_ && now - *last_look_ < std::chrono::seconds(1)) return {};
    last_look_ = now;
    const Stamp cty = stamp_of(folder_ / CTY_FILE), scp = stamp_of(folder_ / SCP_FILE);
    const bool cty_changed = !(cty == cty_stamp_), scp_changed = !(scp == scp_stamp_);
    if (!cty_changed && !scp_changed) return {};
    cty_stamp_ = cty;
    scp_stamp_ = scp;
    reading_ = std::async(std::launch::async, read, folder_, cty_changed, scp_changed);
    return {};
}

std::vector<ContestFilesNews> ContestFiles::finish() {
    if (!reading_.valid()) return {};
    return take(reading_.get());
}

} // namespace zeb
