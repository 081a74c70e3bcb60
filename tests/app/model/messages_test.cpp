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

} // namespace
} // namespace zeb::test
