#pragma once
// The one channel for what the program tells the operator: a short list of
// messages, one per topic, each replaced when its topic speaks again and
// cleared when the condition it reports is gone. The frame shows the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Who speaks; a topic holds at most one message.
enum class Topic : std::uint8_t {
    DataFolder, // another copy holds the data folder: for the whole run
    Input,      // the capture input: which one is open, or why none is
    Output,     // the output device could not be opened
    Port,       // the serial port (PTT, FSK keyer) could not be used
    File,       // the file source: its end, why it cannot be read
    Recording,  // the recording: saved, or why it could not start
    Contest,    // the contest files of the data folder: why one could not be read
    Action,     // what the operator's last action did
    Spots,      // the spot server could not open its port
    Radio,      // the radio's link: why it is down, or what a tuning click did
    Logger,     // the logger link: a send that failed
};

enum class Tone : std::uint8_t { Info, Error };

struct Message {
    Topic topic;
    Tone tone;
    std::string text;
};

class Messages {
public:
    // Replaces the topic's message; it becomes the newest. An empty text clears it.
    void set(Topic topic, std::string text, Tone tone = Tone::Info);
    void error(Topic topic, std::string text) { set(topic, std::move(text), Tone::Error); }
    void clear(Topic topic);
    void clear_all() { list_.clear(); }

    // Oldest first.
    const std::vector<Message>& list() const { return list_; }
    bool empty() const { return list_.empty(); }
    // The topic's text, empty when it has none.
    std::string_view text(Topic topic) const;
    // The newest message's text, empty when there is none.
    std::string_view latest() const { return list_.empty() ? std::string_view() : list_.back().text; }
    // Counts every change, so that a view can tell the list moved.
    std::uint64_t revision() const { return revision_; }

private:
    std::vector<Message> list_;
    std::uint64_t revision_ = 0;
};

} // namespace zeb
