// The message channel: one message per topic, replaced when its topic speaks
// again, cleared when what it reports is over.
#include "app/app_env.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

TEST(Messages, OnePerTopicNewestLastClearedByTopic) {
    Messages m;
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.latest(), "");
    m.set(Topic::Input, "Ingresso: A");
    m.error(Topic::Port, "COM3: occupata");
    m.set(Topic::Input, "Ingresso: B"); // replaces, and is now the newest
    ASSERT_EQ(m.list().size(), 2u);
    EXPECT_EQ(m.list()[0].text, "COM3: occupata");
    EXPECT_EQ(m.list()[0].tone, Tone::Error);
    EXPECT_EQ(m.latest(), "Ingresso: B");
    EXPECT_EQ(m.text(Topic::Port), "COM3: occupata");
    const auto rev = m.revision();
    m.clear(Topic::Recording); // nothing of it: no change
    EXPECT_EQ(m.revision(), rev);
    m.clear(Topic::Port);
    EXPECT_GT(m.revision(), rev);
    EXPECT_EQ(m.text(Topic::Port), "");
    m.set(Topic::Input, ""); // an empty text clears
    EXPECT_TRUE(m.empty());
}

class MessageConditions : public AppTest {};

TEST_F(MessageConditions, EachMessageEndsWithItsCondition) {
    RttyApp& a = make();
    a.messages.clear_all();

    // The port: a failed FSK start, then a port chosen.
    a.settings.tx_port = TxPort::Com;
    a.frame_io();
    a.start_tx();
    EXPECT_NE(a.messages.text(Topic::Port), "");
    a.frame_io();
    EXPECT_NE(a.messages.text(Topic::Port), "") << "nothing changed yet";
    a.settings.tx_port = TxPort::Sound;
    a.frame_io();
    EXPECT_EQ(a.messages.text(Topic::Port), "") << "the choice it spoke of is no longer made";

    // The output: a refused device, then one that opens.
    fake.audio.output_error = "occupata";
    a.start_tx();
    EXPECT_EQ(a.messages.text(Topic::Output), "Uscita audio non disponibile: occupata");
    fake.audio.output_error.reset();
    a.start_tx();
    EXPECT_TRUE(a.tx.transmitting);
    EXPECT_EQ(a.messages.text(Topic::Output), "");
    a.stop_tx();

    // The file source's end, then another source.
    a.messages.set(Topic::File, "Fine del file x.wav");
    a.set_source(Source::Demo);
    EXPECT_EQ(a.messages.text(Topic::File), "");
}

// No sound card: its error stands while the card is the source, goes while
// the demo or a file plays, and comes back with the card.
TEST(Messages, TheCardsErrorOnlyWhileTheCardIsTheSource) {
    FakePlatform fake;
    fake.audio.input_error = "nessun ingresso audio";
    RttyApp a(fake.platform(), LaunchOptions{}, Settings{});
    const std::string why = "Scheda audio non disponibile: nessun ingresso audio";
    EXPECT_EQ(a.messages.text(Topic::Input), why);
    for (Source s : {Source::Demo, Source::File}) {
        a.set_source(s);
        EXPECT_EQ(a.messages.text(Topic::Input), "") << static_cast<int>(s);
        a.set_source(Source::SoundCard);
        EXPECT_EQ(a.messages.text(Topic::Input), why) << static_cast<int>(s);
    }
    // A card that is open keeps saying which one it is.
    fake.audio.input_error.reset();
    a.open_input();
    const std::string open{a.messages.text(Topic::Input)};
    EXPECT_EQ(open.rfind("Ingresso: ", 0), 0u) << open;
    a.set_source(Source::Demo);
    EXPECT_EQ(a.messages.text(Topic::Input), open);
}

} // namespace
} // namespace zeb::test
