#pragma once
// The demo's text lines over the picture: notes that go after a few seconds
// ("loading ...", a picture's name and size, "compress.shd reloaded", why a
// picture could not be opened) and lasting texts, one per topic, that stay
// until replaced or cleared (a shader's compile errors until it compiles).
// Times are seconds of one clock, given by the caller.

#include <string>
#include <vector>

class ScreenMessages {
public:
    // A note until `now + seconds`; a note of the same topic goes at once.
    void note(const std::string& topic, const std::string& text, double now, double seconds);
    // The lasting text of a topic; "" removes it. A text also ends the
    // topic's note, which told of the state before it (a shader's
    // "reloaded" under its new compile error).
    void setLasting(const std::string& topic, const std::string& text);
    // Removes the note of a topic now.
    void dropNote(const std::string& topic);

    // The lines to show at `now`: the lasting texts, then the notes, oldest
    // first; a text of several lines gives each of them.
    std::vector<std::string> lines(double now) const;

private:
    struct Entry {
        std::string topic, text;
        double until;  // notes only
    };
    std::vector<Entry> lasting, notes;
};
