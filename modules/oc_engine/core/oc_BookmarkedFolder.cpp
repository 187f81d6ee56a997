/*
 * Turns the bookmark kept in the user defaults into running access to the export folder, and
 * stores a new bookmark when none works. Storing and accessing are separate steps: storeBookmark
 * leaves the running access as it is, so startFolderAccess has to follow before the new folder is
 * held. The folder field is set only while access runs, which is how stopFolderAccess knows
 * whether there is anything to end.
 */
#include "oc_engine/core/oc_BookmarkedFolder.h"

#include "appkit/oc_ErrorPresenter.h"
#include "appkit/oc_OpenPanel.h"
#include "foundation/oc_Bookmark.h"
#include "foundation/oc_UserDefaults.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"

#include <exception>

namespace oc
{

namespace
{

// Each call builds a new object, so a value set on one has to be synchronized through that same
// object, as storeBookmark does.
platform::UserDefaults standardUserDefaults()
{
    File folder = Options::AppDataDirectory();
    if (folder.getFullPathName().empty())
        folder = File::getSpecialLocation(File::userApplicationDataDirectory);
    return platform::UserDefaults(folder.getFullPathName());
}

// A failed save is logged and not passed on, so neither a started access nor a stored bookmark is
// reported as failed because of it.
void saveExportDirectory(const File& folder)
{
    Options::ExportDirectory(folder);
    try
    {
        Options::Save();
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Saving the export folder failed: %s", e.what());
    }
}

} // namespace

BookmarkedFolder::~BookmarkedFolder()
{
    stopFolderAccess();
}

void BookmarkedFolder::stopFolderAccess()
{
    if (folder.getFullPathName().empty())
        return;
    platform::Bookmark::stopAccessingSecurityScopedResource(folder.getFullPathName());
    folder = File();
}

bool BookmarkedFolder::startFolderAccess(const File&, bool presentError)
{
    // The earlier access ends first, so a failure further down leaves the folder empty and not at
    // its old value.
    stopFolderAccess();
    const std::optional<std::string> data = standardUserDefaults().dataForKey(bookmarkKey);
    if (!data)
        return false;

    std::string path;
    platform::Error error;
    if (!platform::Bookmark::resolveBookmarkData(*data, path, error))
    {
        if (presentError)
            platform::ErrorPresenter::presentError(error);
        return false;
    }
    if (!platform::Bookmark::startAccessingSecurityScopedResource(path))
        return false;
    folder = File(path);
    saveExportDirectory(folder);
    return true;
}

std::string BookmarkedFolder::getBookmarkData() const
{
    if (folder.getFullPathName().empty())
        return {};
    return standardUserDefaults().dataForKey(bookmarkKey).value_or(std::string());
}

bool BookmarkedFolder::storeBookmark(const std::string& path)
{
    std::string data;
    platform::Error error;
    if (!platform::Bookmark::createBookmarkData(path, data, error))
    {
        platform::ErrorPresenter::presentError(error);
        return false;
    }
    platform::UserDefaults defaults = standardUserDefaults();
    defaults.setData(bookmarkKey, data);
    if (!defaults.synchronize())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Storing the export folder bookmark failed");
        return false;
    }
    // Reached only once the bookmark is synchronized, so a failed write leaves the export folder
    // option at its earlier value.
    saveExportDirectory(File(path));
    return true;
}

bool BookmarkedFolder::makeFirstExportFolder()
{
    // Only before any folder was ever bookmarked: a bookmark that stopped resolving is the user's to replace.
    if (standardUserDefaults().dataForKey(bookmarkKey))
        return false;
    const File exportFolder = Options::ExportDirectory();
    if (exportFolder.getFullPathName().empty() || !exportFolder.createDirectory())
        return false;
    return storeBookmark(exportFolder.getFullPathName());
}

bool BookmarkedFolder::ensureExportFolderAccess()
{
    // The silent ways come before the chooser. Without a bookmark the start fails,
    // makeFirstExportFolder stores one and the chooser stays closed; with a bookmark that no
    // longer resolves, makeFirstExportFolder declines and the user is asked.
    if (!startFolderAccess(Options::ExportDirectory(), false) && !makeFirstExportFolder() && !askUserForExportFolder())
        return false;
    // Reports the outcome of this last start: a folder that went away in between is not reachable.
    return startFolderAccess(Options::ExportDirectory(), true);
}

bool BookmarkedFolder::askUserForExportFolder()
{
    platform::OpenPanel::Request request;
    request.title = Resources::Translate("Choose export folder");
    request.directory = Options::ExportDirectory().getFullPathName();
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    const std::vector<std::string> chosen = platform::OpenPanel::runModal(request);
    if (chosen.size() != 1)
        return false;
    return storeBookmark(chosen.front());
}

} // namespace oc
