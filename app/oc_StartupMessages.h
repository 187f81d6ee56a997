#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>

namespace oc::StartupMessages
{

// The text of "Can't initialize Orvane": the reason, the program's identity and its folders with the free space.
std::string initialisationFailure(const std::string& reason);
// The text of "Can't open media folder".
std::string storageFailure();
// The sentence that sends the user to the support address.
std::string contactSupport();
// Makes the folder when it is missing; true when it then is a folder the program may read and write.
bool storageFolderUsable(const File& folder);

} // namespace oc::StartupMessages
