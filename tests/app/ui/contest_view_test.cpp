// What the contest files add to the window: the country after the call box
// (the row never wrapping because of it), the known calls above it, the
// country column of the log, the colours of dupes and new countries.
#include "app/ui/ui_env.h"

#include "app/ui/contrast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zeb::test {
namespace {

const char* const cty = "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL;\n"
                        "Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:\n    I;\n"
                        "United States: 05: 08: NA: 37.53: 91.67: 5.0: K:\n    K,N,W;\n";
const char* const scp = "DL1ABC\nDL1ABD\nDL2XYZ\nW1AW\n";

// The whole window with cty.dat and MASTER.SCP in its data folder, read.
struct ContestUi : UiApp {
    explicit ContestUi(ImVec2 display = ImVec2(1360, 860), bool files = true) : UiApp(LaunchOptions{}, display) {
        if (files) {
            ScopedDataDir::write(dir.data() / "cty.dat", cty);
            ScopedDataDir::write(dir.data() / "MASTER.SCP", scp);
        }
        app.reset(); // the data folder's claim goes with it
        app = std::make_unique<RttyApp>(hp.platform(), LaunchOptions{});
        zeb::ui::setup(*app);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (files && (!app->contest.countries() || !app->contest.known_calls()) &&
               std::chrono::steady_clock::now() < until) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        settle();
    }
    void type_call(const std::string& call) {
        ASSERT_TRUE(click("##call"));
        FrameInput in;
        in.text = call;
        frame(in);
        frame(); // the label takes its room from the frame before
    }
};

TEST(ContestView, FilesAreReadAtStartAndSaidSo) {
    ContestUi ui;
    ASSERT_NE(ui.app->contest.countries(), nullptr);
    EXPECT_EQ(ui.app->messages.text(Topic::Action), "cty.dat letto: 3 paesi; MASTER.SCP letto: 4 nominativi");
}

TEST(ContestView, AMalformedFileIsSaidWithItsLineAndClearedOnceMended) {
    ContestUi ui(ImVec2(1360, 860), false);
    auto& clock = ui.hp.fakes.clock;
    const auto wait_for = [&](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            clock.advance(1.1); // the files are looked at once a second
            ui.frame();
        }
        return done();
    };
    ScopedDataDir::write(ui.dir.data() / "cty.dat", "Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:\n    I,(99);\n");
    ASSERT_TRUE(wait_for([&] { return !ui.app->messages.text(Topic::Contest).empty(); }));
    EXPECT_EQ(ui.app->messages.text(Topic::Contest), "cty.dat, riga 2: prefisso «(99)» non valido");
    EXPECT_EQ(ui.app->contest.countries(), nullptr);
    ScopedDataDir::write(ui.dir.data() / "cty.dat", cty);
    ASSERT_TRUE(wait_for([&] { return ui.app->contest.countries() != nullptr; }));
    EXPECT_TRUE(ui.app->messages.text(Topic::Contest).empty());
}

TEST(ContestView, CountryAfterTheCallBoxWithContinentAndZoneInItsTooltip) {
    for (const bool contest : {false, true}) {
        SCOPED_TRACE(contest ? "contest row" : "normal row");
        ContestUi ui;
        ui.app->settings.contest_mode = contest;
        ui.settle();
        ui.type_call("dl1xx");
        const auto label = find_text("Fed. Rep. of Germany");
        ASSERT_TRUE(label);
        const auto box = find_item("##call");
        ASSERT_TRUE(box);
        EXPECT_GT(label->pos.x, box->max.x);
        EXPECT_LT(label->pos.y, box->max.y);
        FrameInput hover;
        hover.mouse = ImVec2(label->pos.x + 5, label->pos.y + 5);
        for (int i = 0; i < 60; ++i) ui.frame(hover); // tooltips wait for the pointer to rest
        EXPECT_TRUE(find_text("Europa, zona CQ 14, zona ITU 28"));
    }
}

// Where every control of the row is: the label must not move any of them to another line.
std::vector<float> rows_of(const std::vector<const char*>& ids) {
    std::vector<float> ys;
    for (const char* id : ids) {
        const auto it = find_item(id);
        ys.push_back(it ? it->min.y : -1.0f);
    }
    return ys;
}

TEST(ContestView, TheLabelNeverMakesTheRowWrap) {
    const std::vector<const char*> ids = {"##call", "##rst_sent", "##serial_next", "##srx", "##khz", "✖", "Auto"};
    for (const float width : {1360.0f, 900.0f, 760.0f, 640.0f}) {
        SCOPED_TRACE(width);
        ContestUi without(ImVec2(width, 860), false), with(ImVec2(width, 860));
        for (ContestUi* ui : {&without, &with}) {
            ui->app->settings.contest_mode = true;
            ui->settle();
            ui->type_call("DL1XYZ");
        }
        without.frame();
        const auto plain = rows_of(ids);
        with.frame();
        EXPECT_EQ(rows_of(ids), plain);
        for (const char* id : ids) EXPECT_LE(find_item(id)->max.x, width) << id;
        // As much of the name as fits, cut where it must be.
        const auto whole = find_text("Fed. Rep. of Germany");
        const auto cut = find_text("…");
        EXPECT_TRUE(whole || cut || width <= 640.0f);
    }
}

TEST(ContestView, KnownCallsAboveTheCallBoxAndOneTaken) {
    ContestUi ui;
    ui.type_call("DL1");
    const auto first = find_item("DL1ABC"), second = find_item("DL1ABD");
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->max.y, find_item("##call")->min.y);
    EXPECT_FALSE(find_item("DL2XYZ"));
    ASSERT_TRUE(ui.click("DL1ABD"));
    ui.frame();
    EXPECT_EQ(ui.app->logbook.qso.call, "DL1ABD");
}

TEST(ContestView, NoKnownCallsWithoutTheFile) {
    ContestUi ui(ImVec2(1360, 860), false);
    ui.type_call("DL1");
    EXPECT_FALSE(find_item("DL1ABC"));
    EXPECT_FALSE(find_text("Fed. Rep."));
}

TEST(ContestView, LogWindowHasTheCountryColumn) {
    ContestUi ui;
    QsoEntry q;
    q.call = "W1AW";
    q.freq_khz = 14080;
    ui.app->logbook.log = {q};
    ui.app->log_window.open = true;
    ui.settle();
    EXPECT_TRUE(find_text("Paese", "📒 Registro QSO"));
    const auto name = find_text("Unit", "📒 Registro QSO"); // narrow: cut, whole in its tooltip
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text == "United States" || name->text.ends_with("…")) << name->text;
    const auto bin = find_item("🗑", "📒 Registro QSO");
    const auto win = find_window("📒 Registro QSO");
    ASSERT_TRUE(bin && win);
    EXPECT_LE(bin->max.x, win->pos.x + win->size.x);
}

ImU32 u32(tone::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

TEST(ContestView, DupesAndNewCountriesInTheirColours) {
    ContestUi ui;
    ui.app->settings.contest_mode = true;
    ui.app->settings.dial_khz = 14080;
    QsoEntry worked;
    worked.call = "DL1ABC";
    worked.freq_khz = 14080;
    worked.contest = "CONTEST";
    ui.app->logbook.log = {worked};
    ui.app->rx_text.lines.assign(1, Line{});
    push_text(ui.app->rx_text.lines, Kind::Rx, "CQ DL1ABC DL2XYZ W1AW IK2ZEB");
    ui.settle();
    const auto colour = [](const char* word) {
        for (const DrawnText& t : drawn_texts())
            if (t.text == word) return t.colour;
        return ImU32{0};
    };
    EXPECT_EQ(colour("DL1ABC"), u32(tone::CALL_DUPE)); // worked on this band in this contest
    EXPECT_EQ(colour("DL2XYZ"), u32(tone::CALL));      // Germany is in the log on this band
    EXPECT_EQ(colour("W1AW"), u32(tone::CALL_NEW));    // a country not worked yet
    EXPECT_EQ(colour("IK2ZEB"), u32(tone::CALL_NEW));
}

TEST(ContestView, PickingAContestIdPicksItsExchangeAndTheRowFollows) {
    ContestUi ui;
    ui.app->settings.contest_mode = true;
    ui.app->settings_window.open = true;
    ui.app->settings_window.tab = SettingsTab::Contest;
    ui.settle();
    ASSERT_TRUE(ui.click("##contest_ids"));
    ui.frame();
    ASSERT_TRUE(ui.click("CQ-WW-RTTY"));
    ui.frame();
    EXPECT_EQ(ui.app->settings.contest_name, "CQ-WW-RTTY");
    EXPECT_EQ(ui.app->settings.contest_exchange, ExchangeKind::ZoneState);
    EXPECT_TRUE(find_text("Zona + Stato/Provincia"));
    ui.app->settings_window.open = false;
    ui.settle();
    // Sent: the own exchange in place of the serial; received: "Scambio ric.".
    EXPECT_TRUE(find_text("Scambio ric."));
    EXPECT_TRUE(find_text("Scambio inv."));
    EXPECT_FALSE(find_item("##serial_next"));
    EXPECT_TRUE(find_item("##my_exchange"));
}

} // namespace
} // namespace zeb::test
