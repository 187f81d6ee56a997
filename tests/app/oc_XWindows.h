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
// The window's area of the screen as a PNG; false when it cannot be read.
bool saveScreenshot(unsigned long window, const std::filesystem::path& file);
} // namespace XWindows

} // namespace oc::test
