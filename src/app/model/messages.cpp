/*
 * Keeps the messages in the order their topics last spoke: set removes a topic's old message
 * before appending the new one.
 */
#include "app/model/messages.h"

#include <algorithm>

namespace zeb {

void Messages::set(Topic topic, std::string text, Tone tone) {
    clear(topic);
    if (text.empty()) return;
    list_.push_back(Message{topic, tone, std::move(text)});
    ++revision_;
}

void Messages::clear(Topic topic) {
    if (std::erase_if(list_, [topic](const Message& m) { return m.topic == topic; }) > 0) ++revision_;
}

std::string_view Messages::text(Topic topic) const {
    const auto it = std::find_if(list_.begin(), list_.end(), [topic](const Message& m) { return m.topic == topic; });
    // The view points into `list_`, so use it before the list changes again.
    return it == list_.end() ? std::string_view() : std::string_view(it->text);
}

} // namespace zeb
