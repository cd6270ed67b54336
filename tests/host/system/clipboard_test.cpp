// Global memory, the clipboard and the message box, on the offscreen driver.

#include "host/clipboard.h"
#include "host/global_memory.h"
#include "host/message_box.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Initialised at program start, before the tests run, because SDL reads the variable when its
// video part is initialised. The last argument replaces a driver already set in the environment.
const int offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1);

// Gives an unlocked block that includes the terminating NUL, as CF_TEXT requires. The block passes
// to the clipboard when SetClipboardData accepts it; otherwise the caller frees it.
HGLOBAL textBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    char* p = static_cast<char*>(GlobalLock(block));
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

std::string sdlClipboard() {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocates the text for the caller, so it is copied and then released with SDL's own
    // function.
    SDL_free(text);
    return result;
}

}  // namespace

TEST(HostGlobalMemory, BlocksAreLockedByHandleAndStaleHandlesRefused) {
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    unsigned char* p = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), block) << "a moveable handle is not the address";
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], 0) << "zero-initialised";
    // The second lock raises the count to 2 and gives the same address. The first unlock below
    // leaves 1 and returns true; the next reaches 0 and returns false, as does one on a block that
    // is not locked.
    EXPECT_EQ(GlobalLock(block), p);
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "not locked at all";
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr) << "freed";
    // GlobalFree returns null on success and the handle itself on failure, so a second free is
    // reported through the return value.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalSize(block), 0u);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_EQ(GlobalLock(fixed), fixed) << "a fixed block's handle is its address";
    GlobalUnlock(fixed);
    EXPECT_EQ(GlobalFree(fixed), nullptr);

    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    // A moveable block of size 0 has a valid handle but no memory to give an address for.
    EXPECT_EQ(GlobalLock(empty), nullptr);
    GlobalFree(empty);

    // A size no block can have is refused, not thrown.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_MAX), nullptr);
}

// The camera export: open, empty, give a CF_TEXT block, close; the desktop's
// clipboard then holds the text exactly, CR LF line ends included.
TEST(HostClipboard, TextGivenAsCfTextReachesTheDesktopClipboard) {
    (void)offscreen;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string text =
        "camPos = vec3(0.000000000000000f, 0.000000000000000f, -1.000000000000000f);\r\n"
        "wx = 0.000000000000000f;\r\nwy = 0.000000000000000f;\r\n";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "already open";
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = textBlock(text);
    // Returning the handle means the clipboard has taken the block, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(sdlClipboard(), text);

    ASSERT_TRUE(OpenClipboard(nullptr));
    // This block belongs to the clipboard: it is locked, copied and unlocked before the clipboard
    // closes, and not freed.
    HGLOBAL read = GetClipboardData(CF_TEXT);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(read))), text);
    GlobalUnlock(read);
    ASSERT_TRUE(CloseClipboard());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(HostClipboard, EightBitTextIsLatin1AndReadsBackWithPlaceholders) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, textBlock("caf\xE9"));
    CloseClipboard();
    // The byte E9 is the character U+00E9, which SDL's UTF-8 text holds as C3 A9.
    EXPECT_EQ(sdlClipboard(), "caf\xC3\xA9");

    SDL_SetClipboardText("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");  // été €
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL read = GetClipboardData(CF_TEXT);
    ASSERT_NE(read, nullptr);
    // Going back, the two accented letters shrink to one byte each, and the euro sign, which
    // Latin-1 lacks, becomes a question mark.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(read)), "\xE9t\xE9 ?");
    GlobalUnlock(read);
    CloseClipboard();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(HostClipboard, CallsFailWhileClosedAndUnknownFormatsAreRefused) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // This one block goes through the refused calls and is freed at the end, which succeeds just
    // because none of them took it over.
    HGLOBAL block = textBlock("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(13, block), nullptr) << "only CF_TEXT";
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    HGLOBAL freed = textBlock("y");
    // The handle's value is still at hand after the free, but it no longer names a block, so the
    // clipboard has to recognise it as stale.
    GlobalFree(freed);
    EXPECT_EQ(SetClipboardData(CF_TEXT, freed), nullptr) << "a stale block";
    CloseClipboard();
    EXPECT_EQ(GlobalFree(block), nullptr) << "a refused block stays the caller's";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Without a display that can show it, the box is not shown (the call returns
// at once) and the text goes to standard error.
TEST(HostMessageBox, TextGoesToStandardErrorAndNoBoxWaits) {
    testing::internal::CaptureStderr();
    // The call answers IDOK as if the button had been pressed, so callers continue. The output is
    // the title, a colon and the text, closed by a line end.
    EXPECT_EQ(MessageBoxA(nullptr, "Couldn't create D3D10 device", "Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Couldn't create D3D10 device\n");
}
