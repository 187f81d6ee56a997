/*
 * Builds the plain texts shown when start-up fails and checks that a media folder can be used. The
 * messages are put together from shared pieces, the program's identity and the support sentence,
 * with values read from the options at the time of the call.
 */
#include "app/oc_StartupMessages.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <cstdint>
#include <unistd.h>

namespace oc::StartupMessages
{

std::string contactSupport()
{
    return "Please contact " + DeploymentSettings::SupportAddress() + " for help.";
}

namespace
{
std::string identity()
{
    // Version "2.1" with build "340" ends the line as "2.1.340".
    return Options::AppID() + " (" + Options::AppDistribution() + ") " + Options::AppVersion() + "."
           + Options::AppBuild();
}
} // namespace

std::string libraryFailure(const DatabaseFileError& error)
{
    const char* key = error.reason() == DatabaseFileError::Reason::newerVersion ? "Library From Newer Version Desc"
                                                                                 : "Library Damaged Desc";
    std::string text = Resources::Translate(key);
    // The path goes in after translation, so each language can place {file} where its sentence
    // needs it.
    StringUtils::ReplaceAll("{file}", error.path(), text);
    text += "\n";
    text += identity() + "\n";
    text += "Application folder: " + Options::AppDataDirectory().getFullPathName() + "\n";
    text += contactSupport();
    return text;
}

std::string initialisationFailure(const std::string& reason)
{
    const int64_t freeBytes = Options::StorageDirectory().getBytesFreeOnVolume();
    // The cast drops the fraction: 1,572,864 bytes come to 1.5 and are shown as 1 MB.
    const auto freeMegabytes = static_cast<int64_t>(static_cast<float>(freeBytes) / 1024.0f / 1024.0f);
    std::string text;
    text += reason + "\n";
    text += identity() + "\n";
    text += "Application folder: " + Options::AppDataDirectory().getFullPathName() + "\n";
    text += "Media folder: " + Options::StorageDirectory().getFullPathName() + "\n";
    text += "Export folder: " + Options::ExportDirectory().getFullPathName() + "\n";
    text += "Free storage space: " + std::to_string(freeMegabytes) + " MB\n";
    text += contactSupport();
    return text;
}

std::string storageFailure()
{
    return "Orvane does not have read / write access to a valid media folder. " + contactSupport()
           + " Orvane is quitting now.";
}

bool storageFolderUsable(const File& folder)
{
    // An empty path is refused first, so no attempt is made to create it.
    if (folder.getFullPathName().empty())
        return false;
    // The result of the creation is not looked at here, because the check below decides for old
    // and new folders alike.
    if (!folder.isDirectory())
        folder.createDirectory();
    // On a directory, execute permission is what lets the program reach the files inside, so read
    // and write alone are not enough.
    return folder.isDirectory() && ::access(folder.getFullPathName().c_str(), R_OK | W_OK | X_OK) == 0;
}

} // namespace oc::StartupMessages
