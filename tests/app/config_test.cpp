#include "app/base_app.h"
#include "tests/app/minimal_app.h"
#include "host/message_box.h"
#include "host/registry.h"
#include "host/registry_testing.h"
#include "tests/support/saved_settings.h"
#include "tests/support/temp_config_home.h"

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One row of the settings table: key, the field, its default, whether a save writes it.
struct Setting {
    const char* key;
    int BaseApp::*intField;
    bool BaseApp::*boolField;
    int defaultValue;
    bool saved;
};

const Setting settings[] = {
    {"ShowFPS", nullptr, &BaseApp::showFPS, 1, true},
    {"InvertMouse", nullptr, &BaseApp::invertMouse, 0, true},
    {"FullscreenWidth", &BaseApp::fullscreenWidth, nullptr, 640, true},
    {"FullscreenHeight", &BaseApp::fullscreenHeight, nullptr, 480, true},
    {"Fullscreen", nullptr, &BaseApp::fullscreen, 0, true},
    {"WindowedWidth", &BaseApp::width, nullptr, 640, true},
    {"WindowedHeight", &BaseApp::height, nullptr, 480, true},
    {"AntiAliasSamples", &BaseApp::antiAliasSamples, nullptr, 0, true},
    {"KeyLeft", &BaseApp::keyLeft, nullptr, VK_LEFT, true},
    {"KeyRight", &BaseApp::keyRight, nullptr, VK_RIGHT, true},
    {"KeyUp", &BaseApp::keyUp, nullptr, VK_CONTROL, true},
    {"KeyDown", &BaseApp::keyDown, nullptr, VK_SHIFT, true},
    {"KeyForward", &BaseApp::keyForward, nullptr, VK_UP, true},
    {"KeyBackward", &BaseApp::keyBackward, nullptr, VK_DOWN, true},
    {"KeyReset", &BaseApp::keyReset, nullptr, VK_RETURN, true},
    {"KeyFPS", &BaseApp::keyFPS, nullptr, VK_SPACE, true},
    {"KeyOptions", &BaseApp::keyOptions, nullptr, VK_F1, true},
    {"KeyScreenshot", &BaseApp::keyScreenshot, nullptr, VK_F9, true},
    {"KeyBenchmark", &BaseApp::keyBenchmark, nullptr, VK_F10, false},
    {"StrafeXAxis", &BaseApp::strafeXAxis, nullptr, 0, true},
    {"StrafeYAxis", &BaseApp::strafeYAxis, nullptr, 1, true},
    {"StrafeZAxis", &BaseApp::strafeZAxis, nullptr, 2, true},
    {"TurnXAxis", &BaseApp::turnXAxis, nullptr, 3, true},
    {"TurnYAxis", &BaseApp::turnYAxis, nullptr, 4, true},
    {"StrafeXAxisInvert", nullptr, &BaseApp::strafeXAxisInvert, 0, true},
    {"StrafeYAxisInvert", nullptr, &BaseApp::strafeYAxisInvert, 1, true},
    {"StrafeZAxisInvert", nullptr, &BaseApp::strafeZAxisInvert, 1, true},
    {"TurnXAxisInvert", nullptr, &BaseApp::turnXAxisInvert, 0, true},
    {"TurnYAxisInvert", nullptr, &BaseApp::turnYAxisInvert, 1, true},
    {"OptionsButton", &BaseApp::optionsButton, nullptr, 7, true},
};

int fieldValue(BaseApp& app, const Setting& s) { return s.intField ? app.*s.intField : int(app.*s.boolField); }

struct StoredValue {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

class Settings : public TempConfigHome {
protected:
    void TearDown() override {
        registrySetWriteLimitForTesting(-1);
        TempConfigHome::TearDown();
    }

    // Everything under the key, in stored order; empty when the key is missing.
    std::vector<StoredValue> stored() {
        std::vector<StoredValue> values;
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
        for (DWORD i = 0;; i++) {
            char name[256];
            BYTE data[256];
            DWORD nameLength = sizeof(name), dataLength = sizeof(data), type = 0;
            if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
            values.push_back(StoredValue{name, type, std::vector<BYTE>(data, data + dataLength)});
        }
        RegCloseKey(key);
        return values;
    }

    void store(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void storeDword(const char* name, DWORD value) { store(name, REG_DWORD, &value, 4); }

    // One run of the program as far as settings go: construct (read), load,
    // optionally change fields, save, destroy (write back).
    template <typename Change>
    void run(Change change) {
        MinimalApp app;
        app.loadSettings();
        change(app);
        app.saveSettings();
    }
    void run() {
        run([](BaseApp&) {});
    }
};

TEST_F(Settings, MissingOrEmptyKeyGivesEveryDefault) {
    for (bool emptyKeyExists : {false, true}) {
        if (emptyKeyExists) writeFile(keyFile(), "");
        MinimalApp app;
        app.loadSettings();
        for (const Setting& s : settings) EXPECT_EQ(fieldValue(app, s), s.defaultValue) << s.key;
        EXPECT_EQ(app.mouseSensibility, 0.003f);
    }
}

// Every row changed (the mode aside, so that the windowed size is saved):
// each is written, as a DWORD, in the table's order; KeyBenchmark never is.
TEST_F(Settings, ASaveWritesEveryChangedRowAsDwordInOrderAndNeverKeyBenchmark) {
    run([](BaseApp& app) {
        for (const Setting& s : settings) {
            if (s.key == std::string("Fullscreen")) continue;
            if (s.intField) app.*s.intField = s.defaultValue + 20;
            if (s.boolField) app.*s.boolField = !s.defaultValue;
        }
        app.mouseSensibility = 0.004f;
    });
    std::vector<StoredValue> values = stored();
    std::vector<std::string> expected;
    for (const char* name : SAVED_SETTINGS)
        if (name != std::string("Fullscreen")) expected.push_back(name);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); i++) {
        EXPECT_EQ(values[i].name, expected[i]);
        EXPECT_EQ(values[i].type, DWORD(REG_DWORD)) << values[i].name;
        EXPECT_EQ(values[i].data.size(), 4u) << values[i].name;
    }
    MinimalApp again;
    again.loadSettings();
    for (const Setting& s : settings) {
        if (s.key == std::string("Fullscreen")) continue;
        int expectedValue = s.saved ? (s.intField ? s.defaultValue + 20 : !s.defaultValue) : s.defaultValue;
        EXPECT_EQ(fieldValue(again, s), expectedValue) << s.key;
    }
}

// A run writes only what it changed, against what it read or the default it
// started with: a run without changes on a fresh folder makes no file, and
// of two programs started on it, the later to quit keeps the other's change.
TEST_F(Settings, OnlyWhatARunChangedIsWrittenSoTwoProgramsKeepEachOthersChanges) {
    run();
    struct stat info;
    EXPECT_NE(stat(keyFile().c_str(), &info), 0) << "a run without changes wrote the settings";
    {
        MinimalApp first, second;  // both read the fresh folder
        first.loadSettings();
        second.loadSettings();
        first.showFPS = false;
        second.keyLeft = 'A';
        first.saveSettings();
        second.saveSettings();
    }  // destroyed in reverse order: the second writes first
    MinimalApp next;
    next.loadSettings();
    EXPECT_FALSE(next.showFPS) << "the other program's defaults overwrote the change";
    EXPECT_EQ(next.keyLeft, 65);
    std::vector<StoredValue> values = stored();
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(Settings, StringUnderASettingsNameIsIgnoredThenReplacedByADword) {
    const char text[] = "0";
    store("ShowFPS", REG_SZ, text, sizeof(text));
    store("KeyBenchmark", REG_SZ, text, sizeof(text));
    {
        MinimalApp app;
        app.loadSettings();
        EXPECT_TRUE(app.showFPS);  // the default, not the string
        EXPECT_EQ(app.keyBenchmark, VK_F10);
        app.showFPS = false;  // a change: saved as a DWORD over the string
        app.saveSettings();
    }
    for (const StoredValue& v : stored()) {
        if (v.name == "ShowFPS") {
            EXPECT_EQ(v.type, DWORD(REG_DWORD));
            DWORD value;
            memcpy(&value, v.data.data(), 4);
            EXPECT_EQ(value, 0u);
        }
        if (v.name == "KeyBenchmark") {
            EXPECT_EQ(v.type, DWORD(REG_SZ));  // read only: left alone
        }
    }
}

TEST_F(Settings, NamesMatchWithoutRegardToCase) {
    storeDword("keybenchmark", 65);
    storeDword("SHOWFPS", 0);
    {
        MinimalApp app;
        app.loadSettings();
        EXPECT_EQ(app.keyBenchmark, 'A');
        EXPECT_FALSE(app.showFPS);
        app.showFPS = true;
        app.saveSettings();
    }
    int showFpsRows = 0;
    for (const StoredValue& v : stored()) {
        if (strcasecmp(v.name.c_str(), "ShowFPS") != 0) continue;
        showFpsRows++;
        EXPECT_EQ(v.name, "SHOWFPS");  // the stored spelling is kept
        DWORD value;
        memcpy(&value, v.data.data(), 4);
        EXPECT_EQ(value, 1u);
    }
    EXPECT_EQ(showFpsRows, 1);
}

TEST_F(Settings, FloatSurvivesARoundTripBitForBit) {
    // Within the sensitivity's range (a value outside is held to it when read).
    const uint32_t patterns[] = {0x3b449ba6u /* 0.003 */, 0x3b449ba7u /* the next float */,
                                 0x3c23d70au /* 0.01, the upper end */};
    for (uint32_t bits : patterns) {
        float value;
        memcpy(&value, &bits, 4);
        run([&](BaseApp& app) { app.mouseSensibility = value; });
        MinimalApp again;
        again.loadSettings();
        uint32_t readBits;
        memcpy(&readBits, &again.mouseSensibility, 4);
        EXPECT_EQ(readBits, bits);
    }
}

TEST_F(Settings, SettingTheStoredValueAgainChangesNothingExceptForNan) {
    // Whether a set marked the entry changed shows in whether the write-back
    // replaced the key file (a new inode).
    const uint32_t nanBits = 0x7fc00000u;
    struct {
        const char* what;
        uint32_t stored;
        float set;
        bool rewritten;
    } cases[] = {
        {"same float", 0x3f000000u, 0.5f, false},
        {"other float", 0x3f000000u, 0.25f, true},
        {"NaN over the same NaN", nanBits, NAN, true},
    };
    for (auto& c : cases) {
        storeDword("MouseSensibility", c.stored);
        struct stat before;
        ASSERT_EQ(stat(keyFile().c_str(), &before), 0);
        {
            Config config;
            config.readRegistry();
            config.setFloat("mousesensibility", c.set);  // names match without regard to case
            config.setInt("MOUSESENSIBILITY", int(config.getInt("MouseSensibility", 0)));  // its own bits again
            EXPECT_EQ(config.getEntryCount(), 1u) << c.what;
            config.writeRegistry();
        }
        struct stat after;
        ASSERT_EQ(stat(keyFile().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten) << c.what;
    }
}

TEST_F(Settings, WindowedSizeSurvivesARunSpentInFullscreen) {
    storeDword("WindowedWidth", 1024);
    storeDword("WindowedHeight", 768);
    storeDword("Fullscreen", 1);
    storeDword("FullscreenWidth", 1920);
    storeDword("FullscreenHeight", 1080);
    {
        MinimalApp app;
        app.loadSettings();
        EXPECT_EQ(app.width, 1920);
        EXPECT_EQ(app.height, 1080);
        app.saveSettings();
    }
    MinimalApp next;
    next.config.setInt("Fullscreen", 0);
    next.loadSettings();
    EXPECT_EQ(next.width, 1024);
    EXPECT_EQ(next.height, 768);
}

// A run that saves a few rows from a file with every row (the first run
// changed them all).
void changeEveryRow(BaseApp& app) {
    app.showFPS = false;
    app.keyLeft = 'A';
    app.keyRight = 'D';
    app.width = 800;
    app.height = 600;
    app.mouseSensibility = 0.005f;
}

TEST_F(Settings, RunWithoutChangesDoesNotTouchTheFile) {
    run(changeEveryRow);
    struct stat before;
    ASSERT_EQ(stat(keyFile().c_str(), &before), 0);
    std::string content = readFile(keyFile());
    chmod(keyFile().c_str(), 0444);  // a write would have to replace the file; make that visible
    run();
    struct stat after;
    ASSERT_EQ(stat(keyFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(readFile(keyFile()), content);
}

TEST_F(Settings, InterruptedWriteLeavesThePreviousFileIntact) {
    run([](BaseApp& app) { app.width = 800; });
    std::string before = readFile(keyFile());
    {
        MinimalApp app;
        app.loadSettings();
        app.keyLeft = 'A';
        app.keyRight = 'D';
        app.saveSettings();
        registrySetWriteLimitForTesting(100);  // the disk fills up half way through the file
        hostShowMessageBoxes(false);
        testing::internal::CaptureStderr();
    }
    std::string told = testing::internal::GetCapturedStderr();
    hostShowMessageBoxes(true);
    registrySetWriteLimitForTesting(-1);
    EXPECT_NE(told.find("Error: Couldn't save the settings"), std::string::npos) << told;
    EXPECT_EQ(readFile(keyFile()), before);
    MinimalApp app;
    app.loadSettings();
    EXPECT_EQ(app.keyLeft, VK_LEFT);
}

TEST_F(Settings, WriteRegistryReportsValuesItCouldNotSave) {
    storeDword("KeyLeft", VK_LEFT);  // the key exists: opening it writes nothing
    Config config;
    config.readRegistry();
    config.setInt("KeyLeft", 65);
    config.setInt("KeyRight", 68);
    registrySetWriteLimitForTesting(0);  // the disk is full
    EXPECT_FALSE(config.writeRegistry());
    registrySetWriteLimitForTesting(-1);
    EXPECT_TRUE(config.writeRegistry());  // room again: both are saved
    Config next;
    next.readRegistry();
    EXPECT_EQ(next.getInt("KeyLeft", 0), 65);
    EXPECT_EQ(next.getInt("KeyRight", 0), 68);
}

TEST_F(Settings, ChangedFieldsReachTheNextRun) {
    run([](BaseApp& app) {
        app.keyForward = 'W';
        app.invertMouse = true;
        app.antiAliasSamples = 4;
    });
    MinimalApp next;
    next.loadSettings();
    EXPECT_EQ(next.keyForward, 87);
    EXPECT_TRUE(next.invertMouse);
    EXPECT_EQ(next.antiAliasSamples, 4);
}

TEST_F(Settings, LoadSettingsClearsHeldInputAndQuit) {
    MinimalApp app;
    app.keys[VK_F5] = true;
    app.joystickButtons[3] = true;
    app.joystickAxes[1] = 0.5f;
    app.quit = true;
    app.loadSettings();
    EXPECT_FALSE(app.keys[VK_F5]);
    EXPECT_FALSE(app.joystickButtons[3]);
    EXPECT_EQ(app.joystickAxes[1], 0.0f);
    EXPECT_FALSE(app.quit);
}

}  // namespace

// Values typed by hand into the settings file are held to their ranges when
// read: none may fail a start, blank the picture or stall the start-up.
TEST_F(Settings, OutOfRangeValuesAreHeldToTheirRangesWhenRead) {
    struct Case {
        const char* key;
        int stored;
        int BaseApp::*field;
        int expected;
    };
    const Case cases[] = {
        {"WindowedWidth", 0x7ffffff8, &BaseApp::width, 8192},
        {"WindowedWidth", 0, &BaseApp::width, 64},
        {"WindowedHeight", -5, &BaseApp::height, 64},
        {"FullscreenWidth", 8193, &BaseApp::fullscreenWidth, 8192},
        {"FullscreenWidth", 20000, &BaseApp::fullscreenWidth, 8192},
        {"FullscreenHeight", 0, &BaseApp::fullscreenHeight, 64},
        {"AntiAliasSamples", 0x7fffffff, &BaseApp::antiAliasSamples, 32},
        {"AntiAliasSamples", -2, &BaseApp::antiAliasSamples, 0},
        {"WindowedWidth", 1920, &BaseApp::width, 1920},  // in range: kept
        // The options dialog always has a key: unbound or impossible is F1.
        {"KeyOptions", 0, &BaseApp::keyOptions, 0x70},
        {"KeyOptions", -1, &BaseApp::keyOptions, 0x70},
        {"KeyOptions", 0x10000, &BaseApp::keyOptions, 0x70},
        {"KeyOptions", 0x7A, &BaseApp::keyOptions, 0x7A},  // F11: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        MinimalApp app;
        app.config.setInt(c.key, c.stored);
        app.loadSettings();
        EXPECT_EQ(app.*c.field, c.expected);
    }
    // The sensitivity: into the options slider's range; a NaN takes the default.
    const std::pair<float, float> sensitivities[] = {{NAN, 0.003f},
                                                     {INFINITY, BaseApp::MAX_SENSITIVITY},
                                                     {-INFINITY, BaseApp::MIN_SENSITIVITY},
                                                     {-0.003f, BaseApp::MIN_SENSITIVITY},
                                                     {0.005f, 0.005f}};
    for (auto [stored, expected] : sensitivities) {
        SCOPED_TRACE(stored);
        MinimalApp app;
        app.config.setFloat("MouseSensibility", stored);
        app.loadSettings();
        EXPECT_EQ(app.mouseSensibility, expected);
    }
}
