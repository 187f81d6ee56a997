#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace oc::test
{

// Looks at the X server of $DISPLAY from outside, as a user would: its own connection per call.
namespace XWindows
{
// A window whose title (WM_NAME) is the text, searched through the whole tree; empty when none.
std::optional<unsigned long> find(const std::string& title);
// Mapped and on screen.
bool isViewable(unsigned long window);
// The window under this title when it is shown; a dialog's first window under its title may never be.
std::optional<unsigned long> findShown(const std::string& title);
// The window's area of the screen as a PNG; false when it cannot be read.
bool saveScreenshot(unsigned long window, const std::filesystem::path& file);

// Input through the XTEST extension, as the user's mouse and keyboard give it.
// A left click at the point of the window (in its own coordinates).
bool click(unsigned long window, int x, int y);
// Presses and releases the key of the X key symbol's name ("Return", "Down", "a").
bool pressKey(const std::string& keysymName);
// Types the text's characters one by one (ASCII).
bool typeText(const std::string& text);
// The window's size; empty when it is gone.
std::optional<std::pair<int, int>> size(unsigned long window);
// The window's top-left corner on the screen; empty when it is gone.
std::optional<std::pair<int, int>> position(unsigned long window);
} // namespace XWindows

} // namespace oc::test
