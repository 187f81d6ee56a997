#pragma once

#include <string>

namespace oc::platform::Workspace
{

// Opens an http or https address in the user's browser; false for any other text.
bool openWebAddress(const std::string& url);

// Opens an existing local folder in the file manager; false when it is not one.
bool openFolder(const std::string& path);

// Moves a file or folder into the user's trash; true when it is there.
bool moveToTrash(const std::string& path);

} // namespace oc::platform::Workspace
