/*
 * Keeps two lists of texts tagged by topic and flattens them into single lines on request. Adding
 * a text first removes the one of the same topic, so each list holds at most one entry per topic,
 * with the newest last. An expired note is only skipped when lines are asked for; its entry stays
 * until its topic is used again or dropped.
 */
#include "demo/screen_messages.h"

#include <algorithm>

namespace {

template <class Entries>
void removeTopic(Entries& entries, const std::string& topic) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.topic == topic; }),
                  entries.end());
}

void appendLines(std::vector<std::string>& lines, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are left out: "a\n\nb" gives "a" and "b".
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void ScreenMessages::note(const std::string& topic, const std::string& text, double now, double seconds) {
    removeTopic(notes, topic);
    notes.push_back({topic, text, now + seconds});
}

void ScreenMessages::setLasting(const std::string& topic, const std::string& text) {
    removeTopic(lasting, topic);
    // Clearing a lasting text returns here, so the topic's note stays.
    if (text.empty()) return;
    lasting.push_back({topic, text, 0});
    removeTopic(notes, topic);
}

void ScreenMessages::dropNote(const std::string& topic) { removeTopic(notes, topic); }

std::vector<std::string> ScreenMessages::lines(double now) const {
    std::vector<std::string> result;
    for (const Entry& e : lasting) appendLines(result, e.text);
    for (const Entry& e : notes)
        if (now < e.until) appendLines(result, e.text);
    return result;
}
