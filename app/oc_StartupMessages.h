#pragma once

#include "oc_basics/database/oc_DatabaseFileError.h"
#include "oc_basics/files/oc_File.h"

#include <string>

namespace oc::StartupMessages
{

// The text of "Can't initialize Orvane": the reason, the program's identity and its folders with the free space.
std::string initialisationFailure(const std::string& reason);
// The text of "Can't initialize Orvane" when the library file was refused: what is wrong with which file, that
// it was left as it is, and the program's identity. The settings were not read, so no folder of theirs is named.
std::string libraryFailure(const DatabaseFileError& error);
// The text of "Can't open media folder".
std::string storageFailure();
// The sentence that sends the user to the support address.
std::string contactSupport();
// Makes the folder when it is missing; true when it then is a folder the program may read and write.
bool storageFolderUsable(const File& folder);

} // namespace oc::StartupMessages
