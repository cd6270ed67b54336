#include "host/registry.h"
#include "host/registry_testing.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct RegistryValue {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

// The longest value name, in bytes: what a reader's 256-byte buffer takes back.
const size_t MAX_VALUE_NAME_LENGTH = 255;

// Files larger than this are not settings of ours: treated as empty.
const off_t maxKeyFileSize = 64 * 1024 * 1024;

long long writeLimit = -1;

// ---- file format -------------------------------------------------------

void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(const std::string& line, size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"') return false;
    pos++;
    text.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (pos >= line.size()) return false;
        char e = line[pos++];
        if (e == '"' || e == '\\') {
            text += e;
        } else if (e == 'n') {
            text += '\n';
        } else if (e == 'x') {
            if (pos + 2 > line.size()) return false;
            int hi = hexDigit(line[pos]), lo = hexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            text += char(hi * 16 + lo);
            pos += 2;
        } else {
            return false;
        }
    }
    return false;  // no closing quote
}

// A clean string value: text, exactly one terminating NUL, none inside.
bool isCleanString(const RegistryValue& v) {
    if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return false;
    if (v.data.empty() || v.data.back() != 0) return false;
    return std::memchr(v.data.data(), 0, v.data.size() - 1) == nullptr;
}

std::string formatValue(const RegistryValue& v) {
    std::string line = "\"";
    appendEscaped(line, v.name);
    line += "\"=";
    char buffer[32];
    if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        std::snprintf(buffer, sizeof(buffer), "dword:%08x", unsigned(d));
        line += buffer;
    } else if (v.type == REG_SZ && isCleanString(v)) {
        line += '"';
        appendEscaped(line, std::string(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        line += '"';
    } else {
        std::snprintf(buffer, sizeof(buffer), "hex(%x):", unsigned(v.type));
        line += buffer;
        static const char hex[] = "0123456789abcdef";
        line.reserve(line.size() + 3 * v.data.size() + 1);
        for (size_t i = 0; i < v.data.size(); i++) {
            if (i) line += ',';
            line += hex[v.data[i] >> 4];
            line += hex[v.data[i] & 15];
        }
    }
    line += '\n';
    return line;
}

bool parseHexNumber(const std::string& line, size_t& pos, size_t maxDigits, unsigned long& value) {
    size_t start = pos;
    value = 0;
    while (pos < line.size() && pos - start < maxDigits && hexDigit(line[pos]) >= 0)
        value = value * 16 + unsigned(hexDigit(line[pos++]));
    return pos > start;
}

bool parseLine(const std::string& rawLine, RegistryValue& v) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] == ';' || line[pos] == '#') return false;
    if (!parseQuoted(line, pos, v.name) || v.name.empty()) return false;
    if (v.name.find('\0') != std::string::npos) return false;
    if (pos >= line.size() || line[pos] != '=') return false;
    pos++;
    v.data.clear();
    if (line.compare(pos, 6, "dword:") == 0) {
        pos += 6;
        unsigned long d;
        if (!parseHexNumber(line, pos, 8, d) || pos != line.size()) return false;
        DWORD value = DWORD(d);
        v.type = REG_DWORD;
        v.data.resize(4);
        std::memcpy(v.data.data(), &value, 4);
        return true;
    }
    if (pos < line.size() && line[pos] == '"') {
        std::string text;
        if (!parseQuoted(line, pos, text) || pos != line.size()) return false;
        v.type = REG_SZ;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (line.compare(pos, 4, "hex(") == 0) {
        pos += 4;
        unsigned long type;
        if (!parseHexNumber(line, pos, 8, type)) return false;
        if (line.compare(pos, 2, "):") != 0) return false;
        pos += 2;
        v.type = DWORD(type);
        while (pos < line.size()) {
            unsigned long byte;
            size_t start = pos;
            if (!parseHexNumber(line, pos, 2, byte) || pos - start != 2) return false;
            v.data.push_back(BYTE(byte));
            if (pos < line.size()) {
                if (line[pos] != ',') return false;
                pos++;
                if (pos == line.size()) return false;
            }
        }
        return true;
    }
    return false;
}

enum KeyFileState {
    KEY_FILE_MISSING,     // no file: the key does not exist
    KEY_FILE_READ,        // read; damaged lines skipped
    KEY_FILE_UNREADABLE,  // something is there that we cannot read (or is no settings file):
                          // the key is refused rather than written over
};

// A key file as read: its readable values (the first of each name) and every
// line, so that a write gives back the lines it does not understand
// (comments, damaged or foreign lines, later duplicates) as they were.
struct KeyFile {
    std::vector<RegistryValue> values;
    std::vector<std::string> lines;                  // without their '\n'
    std::vector<long> lineValues;                    // per line: its index in values, or -1 when kept as it is
    std::vector<long> valueLines;                    // per value: its line, or -1 for a value new since the read
    std::unordered_map<std::string, size_t> byName;  // lower-cased name -> index in values

    static std::string fold(const char* name) {
        std::string folded = name;
        for (char& c : folded) c = char(std::tolower((unsigned char)c));
        return folded;
    }

    RegistryValue* find(const char* name) {
        auto found = byName.find(fold(name));
        return found == byName.end() ? nullptr : &values[found->second];
    }

    // Appends a value that is not in the file yet; it is written after the
    // file's last line.
    RegistryValue& add(const char* name, DWORD type) {
        byName.emplace(fold(name), values.size());
        values.push_back(RegistryValue{name, type, {}});
        valueLines.push_back(-1);
        return values.back();
    }
};

// Reads every line and every readable value of a key file.
KeyFileState readKeyFile(const std::string& path, KeyFile& file) {
    file = KeyFile();
    // Non-blocking, so a named pipe in the file's place cannot hold the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? KEY_FILE_MISSING : KEY_FILE_UNREADABLE;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxKeyFileSize) {
        ::close(fd);
        return KEY_FILE_UNREADABLE;
    }
    std::string content;
    content.reserve(size_t(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return KEY_FILE_UNREADABLE;
        }
        if (n == 0 || content.size() > size_t(maxKeyFileSize)) break;
        content.append(chunk, size_t(n));
    }
    ::close(fd);

    // A UTF-8 byte-order mark (an editor's) is no part of the first line.
    size_t start = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        file.lines.push_back(content.substr(start, end - start));
        long lineValue = -1;
        RegistryValue v;
        if (parseLine(file.lines.back(), v)) {
            // Of two names that differ only in case the first counts; the
            // second stays in the file as it is.
            if (file.byName.emplace(KeyFile::fold(v.name.c_str()), file.values.size()).second) {
                lineValue = long(file.values.size());
                file.values.push_back(std::move(v));
                file.valueLines.push_back(long(file.lines.size() - 1));
            }
        }
        file.lineValues.push_back(lineValue);
        start = end + 1;
    }
    return KEY_FILE_READ;
}

// Writes all of `bytes` to fd, honouring the test write limit.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = bytes.size() - done;
        if (writeLimit >= 0) {
            if (writeLimit == 0) {
                errno = ENOSPC;
                return false;
            }
            if ((long long)chunk > writeLimit) chunk = size_t(writeLimit);
        }
        ssize_t written = ::write(fd, bytes.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (writeLimit >= 0) writeLimit -= written;
        done += size_t(written);
    }
    return true;
}

// The file a write replaces: the key file, or what it links to (a key file
// that is a link, settings kept elsewhere, stays a link). Empty when the link
// leads nowhere.
std::string writeTarget(const std::string& path) {
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return "";
    return resolved;
}

// Temporaries are named "<key file>.tmp.<process id>.<count>": unique to one
// write of one thread, and telling whose a left-over one was.
std::atomic<unsigned> temporaryCount{0};

std::string temporaryPrefix(const std::string& target) { return target + ".tmp."; }

// Removes the temporaries of writers that died before renaming them. Called
// with the key's lock held, so no live writer of ours is between creating
// and renaming one; a writer that takes no lock (an older program) is still
// spared while its process lives.
void removeStaleTemporaries(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string folder = target.substr(0, slash);
    std::string prefix = temporaryPrefix(target.substr(slash + 1));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        char* end;
        errno = 0;
        long pid = std::strtol(digits, &end, 10);
        if (end == digits || !std::isdigit((unsigned char)digits[0]) || errno != 0 || (*end != '\0' && *end != '.'))
            continue;
        if (pid <= 0 || pid > INT_MAX || pid == long(getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to tell
        ::unlinkat(dirfd(dir), name, 0);
    }
    ::closedir(dir);
}

// An exclusive advisory lock on "<key file>.lock", which serialises the
// read-modify-write of every writer of the key: threads (each holds its own
// open file) and processes alike. Released when this goes out of scope, or
// when the process dies.
class KeyLock {
public:
    explicit KeyLock(const std::string& target) {
        fd = ::open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            status = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
            return;
        }
        // A writer holds the lock for one small file write; one that keeps it
        // for seconds is stuck, and waiting longer would hang this program.
        const int maxWaitMicroseconds = 10 * 1000 * 1000;
        int waited = 0, pause = 100;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= maxWaitMicroseconds) {
                status = ERROR_WRITE_FAULT;
                return;
            }
            ::usleep(useconds_t(pause));
            waited += pause;
            if (pause < 5000) pause *= 2;
        }
        status = ERROR_SUCCESS;
    }
    ~KeyLock() {
        if (fd >= 0) ::close(fd);
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

    // ERROR_SUCCESS when held.
    LONG result() const { return status; }

private:
    int fd = -1;
    LONG status = ERROR_WRITE_FAULT;
};

// Replaces `target` with the file's lines and values, atomically; the caller
// holds the key's lock. A new file starts with a comment naming the key. The
// file keeps its permission bits.
LONG writeKeyFile(const std::string& target, const std::string& keyName, const KeyFile& file) {
    std::string content;
    if (file.lines.empty()) {
        content = "; Settings of HKEY_CURRENT_USER\\";
        appendEscaped(content, keyName);
        content += ", one value a line.\n";
    }
    for (size_t i = 0; i < file.lines.size(); i++) {
        long value = file.lineValues[i];
        if (value >= 0) {
            content += formatValue(file.values[size_t(value)]);
        } else {
            content += file.lines[i];
            content += '\n';
        }
    }
    for (size_t i = 0; i < file.values.size(); i++)
        if (file.valueLines[i] < 0) content += formatValue(file.values[i]);
    // The reader takes no larger file: writing one would lose every setting.
    if (content.size() > size_t(maxKeyFileSize)) return ERROR_FILE_TOO_LARGE;

    struct stat existing;
    bool exists = ::stat(target.c_str(), &existing) == 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        temporary = temporaryPrefix(target) + std::to_string(getpid()) + "." + std::to_string(temporaryCount++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    bool ok = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, content) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return savedErrno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    }
    // Make the rename itself durable.
    std::string folder = target.substr(0, target.rfind('/'));
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ERROR_SUCCESS;
}

// ---- key paths -----------------------------------------------------------

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
    return "";
}

// Splits "SOFTWARE\Tavik" into folder components; false for a path that
// could leave the configuration folder or names nothing.
bool keyComponents(const char* subKey, std::vector<std::string>& components) {
    components.clear();
    if (subKey == nullptr) return false;
    std::string part;
    for (const char* p = subKey;; p++) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) components.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    if (!components.empty() && strcasecmp(components[0].c_str(), "SOFTWARE") == 0) components.erase(components.begin());
    if (components.empty()) return false;
    for (const std::string& c : components)
        if (c == "." || c == ".." || c.find('/') != std::string::npos) return false;
    return true;
}

}  // namespace

struct HKEY__ {
    std::string path;     // the key's file
    std::string keyName;  // as given, for the file's comment line
    bool writable;
    KeyFile file;                        // as last read or written through this handle, with its pending values
    std::vector<RegistryValue> pending;  // set since the last write, in the order set; one per name
};

namespace {

// Under the key's lock: removes stale temporaries and makes the key's file
// when it is (still) missing.
LONG lockedCreate(const std::string& target, HKEY__& key, bool& created) {
    KeyLock lock(target);
    if (lock.result() != ERROR_SUCCESS) return lock.result();
    removeStaleTemporaries(target);
    KeyFileState state = readKeyFile(key.path, key.file);
    if (state == KEY_FILE_UNREADABLE) return ERROR_ACCESS_DENIED;
    if (state == KEY_FILE_READ) return ERROR_SUCCESS;
    LONG status = writeKeyFile(target, key.keyName, key.file);
    created = status == ERROR_SUCCESS;
    return status;
}

LONG openKey(HKEY root, const char* subKey, REGSAM sam, bool create, HKEY* result, DWORD* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    std::vector<std::string> components;
    if (!keyComponents(subKey, components)) return ERROR_INVALID_PARAMETER;
    std::string folder = configFolder();
    if (folder.empty()) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;

    std::string path = folder;
    for (size_t i = 0; i + 1 < components.size(); i++) {
        path += "/" + components[i];
    }
    if (create) {
        // Make the configuration folder and the key's folders.
        std::string partial;
        for (size_t i = 1; i <= path.size(); i++) {
            if (i == path.size() || path[i] == '/') {
                partial = path.substr(0, i);
                if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return ERROR_ACCESS_DENIED;
            }
        }
    }
    path += "/" + components.back() + ".reg";

    HKEY key = new HKEY__{path, subKey, (sam & KEY_SET_VALUE) != 0, {}, {}};
    KeyFileState state = readKeyFile(path, key->file);
    bool created = false;
    LONG status = state == KEY_FILE_UNREADABLE           ? ERROR_ACCESS_DENIED
                  : state == KEY_FILE_MISSING && !create ? ERROR_FILE_NOT_FOUND
                                                         : ERROR_SUCCESS;
    if (status == ERROR_SUCCESS && create) {
        // A missing file is made under the lock, so that a key another
        // program creates and fills meanwhile is not replaced by an empty one.
        std::string target = writeTarget(path);
        status = target.empty() ? ERROR_ACCESS_DENIED : lockedCreate(target, *key, created);
    }
    if (status != ERROR_SUCCESS) {
        delete key;
        return status;
    }
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = key;
    return ERROR_SUCCESS;
}

bool isValidKey(HKEY key) { return key != nullptr && key != HKEY_CURRENT_USER; }

// Creates or replaces a value of the file, keeping the name it has there.
void setValue(KeyFile& file, const RegistryValue& value) {
    RegistryValue* existing = file.find(value.name.c_str());
    if (existing == nullptr) existing = &file.add(value.name.c_str(), value.type);
    existing->type = value.type;
    existing->data = value.data;
}

// Writes the key's pending values in one rewrite of its file: read, change
// and write under the lock, so that values other writers set meanwhile, in
// this process or another, are kept. On a failure they stay pending (a later
// flush may find room for them) and the file is as it was.
LONG writePending(HKEY__& key) {
    if (key.pending.empty()) return ERROR_SUCCESS;
    std::string target = writeTarget(key.path);
    if (target.empty()) return ERROR_ACCESS_DENIED;
    KeyLock lock(target);
    if (lock.result() != ERROR_SUCCESS) return lock.result();
    KeyFile file;
    if (readKeyFile(key.path, file) == KEY_FILE_UNREADABLE) return ERROR_ACCESS_DENIED;
    for (const RegistryValue& value : key.pending) setValue(file, value);
    LONG status = writeKeyFile(target, key.keyName, file);
    if (status != ERROR_SUCCESS) return status;
    key.file = std::move(file);
    key.pending.clear();
    return ERROR_SUCCESS;
}

// Copies a value's bytes into the caller's buffer with the usual size protocol.
LONG copyData(const RegistryValue& v, DWORD* type, BYTE* data, DWORD* dataLength) {
    if (type != nullptr) *type = v.type;
    if (dataLength == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    DWORD size = DWORD(v.data.size());
    if (data != nullptr) {
        if (*dataLength < size) {
            *dataLength = size;
            return ERROR_MORE_DATA;
        }
        if (size > 0) std::memcpy(data, v.data.data(), size);
    }
    *dataLength = size;
    return ERROR_SUCCESS;
}

}  // namespace

void registrySetWriteLimitForTesting(long long bytes) { writeLimit = bytes; }

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM samDesired, HKEY* result) {
    return openKey(key, subKey, samDesired, false, result, nullptr);
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD /*reserved*/, const char* /*keyClass*/, DWORD /*options*/,
                     REGSAM samDesired, const void* /*securityAttributes*/, HKEY* result, DWORD* disposition) {
    return openKey(key, subKey, samDesired, true, result, disposition);
}

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameLength, DWORD* /*reserved*/, DWORD* type,
                   BYTE* data, DWORD* dataLength) {
    if (!isValidKey(key) || valueName == nullptr || valueNameLength == nullptr) return ERROR_INVALID_PARAMETER;
    if (index >= key->file.values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& v = key->file.values[index];
    if (v.name.size() + 1 > *valueNameLength) return ERROR_MORE_DATA;
    std::memcpy(valueName, v.name.c_str(), v.name.size() + 1);
    *valueNameLength = DWORD(v.name.size());
    return copyData(v, type, data, dataLength);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                      DWORD* dataLength) {
    if (!isValidKey(key)) return ERROR_INVALID_HANDLE;
    const RegistryValue* v = key->file.find(valueName != nullptr ? valueName : "");
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    return copyData(*v, type, data, dataLength);
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD dataLength) {
    if (!isValidKey(key)) return ERROR_INVALID_HANDLE;
    if (!key->writable) return ERROR_ACCESS_DENIED;
    if (valueName == nullptr || valueName[0] == '\0') return ERROR_INVALID_PARAMETER;
    if (std::strlen(valueName) > MAX_VALUE_NAME_LENGTH) return ERROR_INVALID_PARAMETER;
    if (data == nullptr && dataLength > 0) return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && dataLength != 4) return ERROR_INVALID_PARAMETER;

    RegistryValue value{valueName, type, std::vector<BYTE>(data, data + dataLength)};
    // A value the reader could not take back would refuse the whole write.
    if (formatValue(value).size() > size_t(maxKeyFileSize)) return ERROR_FILE_TOO_LARGE;
    setValue(key->file, value);
    std::string folded = KeyFile::fold(valueName);
    for (RegistryValue& waiting : key->pending) {
        if (KeyFile::fold(waiting.name.c_str()) == folded) {
            waiting.type = type;
            waiting.data = std::move(value.data);
            return ERROR_SUCCESS;
        }
    }
    key->pending.push_back(std::move(value));
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
    if (!isValidKey(key)) return ERROR_INVALID_HANDLE;
    return writePending(*key);
}

LONG RegCloseKey(HKEY key) {
    if (!isValidKey(key)) return ERROR_INVALID_HANDLE;
    LONG status = writePending(*key);
    delete key;
    return status;
}
