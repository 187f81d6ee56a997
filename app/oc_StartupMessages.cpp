#include "app/oc_StartupMessages.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/settings/oc_Options.h"

#include <cstdint>
#include <unistd.h>

namespace oc::StartupMessages
{

std::string contactSupport()
{
    return "Please contact " + DeploymentSettings::SupportAddress() + " for help.";
}

std::string initialisationFailure(const std::string& reason)
{
    const int64_t freeBytes = Options::StorageDirectory().getBytesFreeOnVolume();
    const auto freeMegabytes = static_cast<int64_t>(static_cast<float>(freeBytes) / 1024.0f / 1024.0f);
    std::string text;
    text += reason + "\n";
    text += Options::AppID() + " (" + Options::AppDistribution() + ") " + Options::AppVersion() + "."
            + Options::AppBuild() + "\n";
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
    if (folder.getFullPathName().empty())
        return false;
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder.isDirectory() && ::access(folder.getFullPathName().c_str(), R_OK | W_OK | X_OK) == 0;
}

} // namespace oc::StartupMessages
