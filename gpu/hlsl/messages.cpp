// The front end's log rewritten into the platform's message form.

#include "gpu/hlsl/messages.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace hlsl {

namespace {

std::string location(const std::string& file, long line, long column) {
    std::string s = file;
    if (line > 0) {
        s += "(" + std::to_string(line);
        if (column > 0) s += "," + std::to_string(column);
        s += ")";
    }
    return s;
}

// Reads "name:line[:column]: " at the start of `text`; the name is the file
// name we gave or, after a #line directive with a name, any text up to the
// first ":digits:".
bool splitLocation(const std::string& text, const std::string& fileName, std::string& file, long& line, long& column,
                   std::string& rest) {
    size_t start = 0;
    if (!fileName.empty() && text.compare(0, fileName.size(), fileName) == 0 && text.size() > fileName.size() &&
        text[fileName.size()] == ':')
        start = fileName.size();
    else {
        start = text.find(':');
        while (start != std::string::npos) {
            size_t d = start + 1;
            while (d < text.size() && std::isdigit((unsigned char)text[d])) d++;
            if (d > start + 1 && d < text.size() && text[d] == ':') break;
            start = text.find(':', start + 1);
        }
        if (start == std::string::npos) return false;
    }
    file = text.substr(0, start);
    size_t at = start + 1;
    auto number = [&](long& value) {
        size_t first = at;
        value = 0;
        while (at < text.size() && std::isdigit((unsigned char)text[at]) && value < 100000000)
            value = value * 10 + (text[at++] - '0');
        return at > first;
    };
    if (!number(line) || at >= text.size() || text[at] != ':') return false;
    at++;
    column = 0;
    size_t save = at;
    if (!(number(column) && at < text.size() && text[at] == ':')) {
        column = 0;
        at = save;
    } else {
        at++;
    }
    while (at < text.size() && text[at] == ' ') at++;
    rest = text.substr(at);
    return true;
}

// The HLSL parser's last word: "file(2): error at column 10, HLSL parsing
// failed." gives the column of the message before it.
bool parseFailureColumn(const std::string& text, long& column) {
    static const char marker[] = "error at column ";
    size_t at = text.find(marker);
    if (at == std::string::npos || text.find("HLSL parsing failed") == std::string::npos) return false;
    column = std::atol(text.c_str() + at + sizeof marker - 1);
    return true;
}

struct Message {
    std::string file, severity, text;
    long line, column;
};

}  // namespace

// Rewrites the front end's log ("ERROR: file:3: 'x' : undeclared identifier")
// into one "file(3,5): error: 'x' : undeclared identifier" per message. The
// summary lines ("2 compilation errors.") carry nothing new and are dropped.
std::string formatLog(const std::string& log, const std::string& fileName) {
    std::istringstream in(log);
    std::string raw;
    std::vector<Message> messages;
    while (std::getline(in, raw)) {
        while (!raw.empty() && std::isspace((unsigned char)raw.back())) raw.pop_back();
        std::string severity, text;
        static const struct {
            const char* prefix;
            const char* severity;
        } kinds[] = {{"ERROR: ", "error"},
                     {"WARNING: ", "warning"},
                     {"INTERNAL ERROR: ", "error"},
                     {"UNIMPLEMENTED: ", "error"},
                     {"NOTE: ", "note"}};
        for (const auto& k : kinds)
            if (raw.compare(0, std::strlen(k.prefix), k.prefix) == 0) {
                severity = k.severity;
                text = raw.substr(std::strlen(k.prefix));
                break;
            }
        long column = 0;
        if (severity.empty()) {
            if (parseFailureColumn(raw, column)) {
                if (!messages.empty() && messages.back().column == 0) messages.back().column = column;
                continue;
            }
            // Blank lines and the linker's headings ("Linking vertex stage:").
            if (raw.empty() || raw.compare(0, 8, "Linking ") == 0) continue;
            severity = "error";
            text = raw;
        }
        if (text.find("compilation errors.") != std::string::npos ||
            text.find("compilation terminated") != std::string::npos)
            continue;
        Message m{fileName, severity, text, 0, 0};
        std::string rest;
        if (splitLocation(text, fileName, m.file, m.line, m.column, rest)) m.text = rest;
        messages.push_back(m);
    }
    std::string out;
    for (const Message& m : messages)
        out += location(m.file, m.line, m.column) + ": " + m.severity + ": " + m.text + "\n";
    return out;
}

std::string errorLine(const std::string& fileName, long line, const std::string& text) {
    return location(fileName, line, 0) + ": error: " + text + "\n";
}

// The front end reports a refused include as a file it could not process,
// at the #include line; the message there says why it was refused.
std::string explainRefusedInclude(const std::string& messages, const std::string& fileName, const std::string& header,
                                  const std::string& reason) {
    std::istringstream in(messages);
    std::string out, line;
    bool explained = false;
    while (std::getline(in, line)) {
        size_t error = line.find(": error: ");
        if (!explained && error != std::string::npos && line.find(header, error) != std::string::npos &&
            line.find("include", error) != std::string::npos) {
            line = line.substr(0, error) + ": error: " + reason;
            explained = true;
        }
        out += line + "\n";
    }
    if (!explained) out = errorLine(fileName, 0, reason) + out;
    return out;
}

}  // namespace hlsl
