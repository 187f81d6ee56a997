/*
 * Locates the store edition's data, gets access to folders through the user and moves databases
 * and media into this installation. Access takes two steps: AskForFolderAccess shows the chooser
 * and stores a bookmark under a key, and StartFolderAccess reads that key back and opens the
 * folder. MigrateAppStoreData repeats the second step for folders that aren't writable yet, then
 * gives the folder mover its sources and targets. It does not call MigrationIsSafe, so its caller
 * has to do that first.
 */
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationHelper.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/appstoremigration/oc_FolderMoverDialog.h"

#include "appkit/oc_ErrorPresenter.h"
#include "appkit/oc_OpenPanel.h"
#include "foundation/oc_Bookmark.h"
#include "foundation/oc_UserDefaults.h"

#include <filesystem>

namespace oc::AppStoreMigrationHelper
{

namespace
{

platform::UserDefaults migrationUserDefaults()
{
    // With no application-data folder set, the bookmarks are kept under the user's general
    // application-data folder instead of an empty path.
    File folder = Options::AppDataDirectory();
    if (folder.getFullPathName().empty())
        folder = File::getSpecialLocation(File::userApplicationDataDirectory);
    return platform::UserDefaults(folder.getFullPathName());
}

std::filesystem::path migrationComparablePath(const File& file)
{
    std::error_code error;
    // weakly_canonical also accepts paths whose last parts don't exist yet and resolves links in
    // the part that does. If it fails, the path is tidied as text alone: /a/b/../c becomes /a/c.
    std::filesystem::path path = std::filesystem::weakly_canonical(file.getFullPathName(), error);
    if (error)
        path = std::filesystem::path(file.getFullPathName()).lexically_normal();
    return path;
}

// Compares whole path components, not characters: /data/media/x is inside /data/media, but
// /data/media2 is not. Equal paths count as inside.
bool migrationIsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        // A path with a trailing slash ends in an empty component. Skipping it lets /data/ contain
        // /data/x.
        if (o->empty() && std::next(o) == outer.end())
            break;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

bool migrationOverlaps(const File& a, const File& b)
{
    const auto first = migrationComparablePath(a), second = migrationComparablePath(b);
    return migrationIsSameOrInside(first, second) || migrationIsSameOrInside(second, first);
}

bool migrationSamePath(const File& a, const File& b)
{
    return migrationComparablePath(a) == migrationComparablePath(b);
}

// The move writes into these folders: without access there is nothing to do.
bool migrationFolderReachable(const std::string& key, const File& folder)
{
    if (folder.hasWriteAccess())
        return true;
    if (key.empty())
        return false;
    File resolved = folder;
    if (!StartFolderAccess(key, resolved))
        return false;
    // The bookmark has to lead to the folder that will be moved, so one that resolves elsewhere is
    // refused. Letter case is ignored in this comparison.
    if (juce::String(resolved.getFullPathName()).compareIgnoreCase(juce::String(folder.getFullPathName())) != 0)
        return false;
    // Asked again, because an opened bookmark alone doesn't prove that the folder can be written
    // to.
    return folder.hasWriteAccess();
}

} // namespace

File AppStoreDataDirectory()
{
    const File own = Options::AppDataDirectory();
    const std::string name = own.getFileName();
    const juce::String swapped = juce::String(name).replace(thisEditionIdentifier, storeEditionIdentifier);
    // A folder named "Orvane" gives the sibling "Orvane App Store". If the replacement changed
    // nothing, the sibling would be this edition's own folder, so an empty File is returned
    // instead.
    if (name.empty() || swapped == juce::String(name))
        return File();
    return own.getSiblingFile(swapped.toStdString());
}

File AppStoreDatabaseFile()
{
    const File folder = AppStoreDataDirectory();
    return folder.getFullPathName().empty() ? File() : folder.getChildFile("Orvane.db");
}

File AppStoreSyncDatabaseFile()
{
    const File folder = AppStoreDataDirectory();
    return folder.getFullPathName().empty() ? File() : folder.getChildFile("Sync.db");
}

File AppStoreStorageDirectory()
{
    std::string storage;
    const File database = AppStoreDatabaseFile();
    if (database.existsAsFile())
    {
        // A database that can't be read is logged and does not stop the search: storage stays
        // empty and the data folder is returned.
        try
        {
            auto db = OrvaneDatabase::Init(database.getFullPathName());
            if (db != nullptr)
                db->GetProperty("StorageDirectory", storage);
        }
        catch (const std::exception& error)
        {
            CTracer::Instance()->Write(CTracer::ERROR, "Reading the store edition's settings failed: %s", error.what());
        }
    }
    return storage.empty() ? AppStoreDataDirectory() : File(storage);
}

bool AskForAppStoreMigration()
{
    if (Options::DontShowAppStoreDataMigrationDialogAgain())
        return false;
    const File installDir = AppStoreDataDirectory();
    if (installDir.getFullPathName().empty() || migrationSamePath(installDir, Options::AppDataDirectory()))
        return false;
    return AppStoreDatabaseFile().existsAsFile();
}

bool AskForFolderAccess(const std::string& key, const File& folder, const std::string& title, const std::string& prompt,
                        const std::string& message, bool canCreateDirectories, File& chosen)
{
    // The stand-in chooser has no confirm text of its own and always lets the user make folders.
    (void)prompt;
    (void)canCreateDirectories;
    platform::OpenPanel::Request request;
    // The message is joined to the title: "Allow access" and "Pick it" become "Allow access: Pick
    // it".
    request.title = message.empty() ? title : title + ": " + message;
    request.directory = folder.getFullPathName();
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    const std::vector<std::string> paths = platform::OpenPanel::runModal(request);
    if (paths.size() != 1)
        return false;
    // chosen is set before the bookmark is made, so it can have changed although the result is
    // false. Callers must look at the result first.
    chosen = File(paths.front());
    std::string data;
    platform::Error error;
    if (!platform::Bookmark::createBookmarkData(chosen.getFullPathName(), data, error))
    {
        platform::ErrorPresenter::presentError(error);
        return false;
    }
    platform::UserDefaults defaults = migrationUserDefaults();
    defaults.setData(key, data);
    // A bookmark that could not be written counts as a failure, since StartFolderAccess depends on
    // reading it back.
    return defaults.synchronize();
}

bool StartFolderAccess(const std::string& key, File& folder)
{
    const std::optional<std::string> data = migrationUserDefaults().dataForKey(key);
    // A missing bookmark is an ordinary case and fails silently; one that is there but can't be
    // resolved is shown to the user.
    if (!data)
        return false;
    std::string path;
    platform::Error error;
    if (!platform::Bookmark::resolveBookmarkData(*data, path, error))
    {
        platform::ErrorPresenter::presentError(error);
        return false;
    }
    if (!platform::Bookmark::startAccessingSecurityScopedResource(path))
        return false;
    // Reached after access has started, so folder keeps its old value on every failure.
    folder = File(path);
    return true;
}

bool AskForAndStartFolderAccess(const std::string& key, const File& folder, const std::string& title,
                                const std::string& prompt, const std::string& message, bool canCreateDirectories,
                                File& chosen)
{
    // On success chosen ends up as the path the stored bookmark resolves to, not the path the
    // chooser returned.
    return AskForFolderAccess(key, folder, title, prompt, message, canCreateDirectories, chosen)
           && StartFolderAccess(key, chosen);
}

bool MigrationIsSafe(const File& installDir, const File& mediaDir, const File& appDataDir, const File& storageDir)
{
    if (installDir.getFullPathName().empty() || mediaDir.getFullPathName().empty())
        return false;
    if (migrationSamePath(installDir, appDataDir))
        return false;
    // The two subfolders that get moved are compared, not mediaDir itself. With mediaDir /data, an
    // application-data folder /data/Orvane passes, but a storage folder /data/medias/new is
    // refused.
    for (const char* name : { "medias", "albums" })
        for (const File& kept : { appDataDir, storageDir })
            if (!kept.getFullPathName().empty() && migrationOverlaps(mediaDir.getChildFile(name), kept))
                return false;
    return true;
}

bool MigrateAppStoreData(const std::string& installKey, const File& installDir, const std::string& mediaKey,
                         const File& mediaDir, const File& appDataDir, const std::string& targetKey,
                         const File& targetDir)
{
    // All folders are checked before the mover starts, so one without access leaves everything in
    // place. appDataDir has no bookmark key and must be writable already.
    if (!migrationFolderReachable(installKey, installDir) || !migrationFolderReachable(mediaKey, mediaDir)
        || !migrationFolderReachable(targetKey, targetDir) || !appDataDir.hasWriteAccess())
        return false;
    const std::vector<File> sources { installDir.getChildFile("Orvane.db"), installDir.getChildFile("Sync.db"),
                                      mediaDir.getChildFile("medias"), mediaDir.getChildFile("albums") };
    // Matched with sources by position, so both lists must keep the same order and length.
    const std::vector<File> targets { appDataDir.getChildFile("Orvane.db"), appDataDir.getChildFile("Sync.db"),
                                      targetDir.getChildFile("medias"), targetDir.getChildFile("albums") };
    FolderMoverDialog mover(Resources::Translate("Moving media folder..."), sources, targets);
    return mover.runThread(juce::Thread::Priority::normal) && mover.wasSuccessful();
}

} // namespace oc::AppStoreMigrationHelper
