/*
 * Settles which folder holds the media before the library opens, asking the user when the current
 * one can't be reached or a move was requested. Access to a folder other than the default rests on
 * a bookmark in the user defaults: the prompts store it, and startFolderAccess() reads it back. A
 * move uses a second key, whose bookmark replaces the main one only once the new folder is taken,
 * so a cancelled or failed move leaves the main bookmark alone. An empty File stands for no
 * choice.
 */
#include "app/oc_OrvaneApp.h"

#include "appkit/oc_ErrorPresenter.h"
#include "appkit/oc_OpenPanel.h"
#include "foundation/oc_Bookmark.h"
#include "foundation/oc_UserDefaults.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace oc
{

namespace
{

constexpr int moverThreadPriority = 5;
const char* const movedFolderNames[] = { "medias", "albums" };

platform::UserDefaults standardUserDefaults()
{
    // Falls back to the general application data folder while the options name no directory of
    // their own.
    File folder = Options::AppDataDirectory();
    if (folder.getFullPathName().empty())
        folder = File::getSpecialLocation(File::userApplicationDataDirectory);
    return platform::UserDefaults(folder.getFullPathName());
}

juce::String translated(const char* key)
{
    return Resources::JuceTranslate(key);
}

void saveOptions()
{
    // A failed save is traced and not passed on: the choice still holds for this run.
    try
    {
        Options::Save();
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Saving the settings failed: %s", e.what());
    }
}

// The new folder's bookmark becomes the storage folder's.
void adoptNewStorageBookmark()
{
    platform::UserDefaults defaults = standardUserDefaults();
    const std::optional<std::string> data = defaults.dataForKey(OrvaneApp::newStorageBookmarkKey);
    // Nothing to adopt leaves the main key as it is; the default folder, for one, needs no
    // bookmark.
    if (!data)
        return;
    defaults.setData(OrvaneApp::storageBookmarkKey, *data);
    if (!defaults.synchronize())
        CTracer::Instance()->Write(CTracer::ERROR, "Storing the media folder bookmark failed");
}

std::filesystem::path comparablePath(const File& file)
{
    std::error_code error;
    // Resolves links and dots even when the last parts don't exist yet, as can happen with
    // targets; on an error the path is only tidied as text.
    std::filesystem::path path = std::filesystem::weakly_canonical(file.getFullPathName(), error);
    if (error)
        path = std::filesystem::path(file.getFullPathName()).lexically_normal();
    return path;
}

bool isSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    // Compares whole path parts, not characters: /m/medias/x lies in /m/medias, but /m/medias2
    // does not.
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        if (o->empty() && std::next(o) == outer.end())
            break; // trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// Moving a folder onto itself, into itself or over its own parent would delete what it copies.
bool foldersOverlap(const std::vector<File>& sources, const std::vector<File>& targets)
{
    for (const File& source : sources)
        for (const File& target : targets)
        {
            // Both directions count. With old folder /m and chosen folder /m/medias, the source
            // /m/medias contains the target /m/medias/medias.
            const auto a = comparablePath(source), b = comparablePath(target);
            if (isSameOrInside(a, b) || isSameOrInside(b, a))
                return true;
        }
    return false;
}

bool holdsRecordings(const File& folder)
{
    return folder.isDirectory() && folder.getNumberOfChildFiles(File::findFilesAndDirectories) > 0;
}

} // namespace

int OrvaneApp::runFolderAlert(const FolderAlert& alert)
{
    juce::AlertWindow window(alert.title, alert.message, alert.icon);
    for (const auto& [text, result] : alert.buttons)
        window.addButton(text, result);
    // A quit request closes the alert with 0, so callers must treat 0 as keep or no.
    return window.runModalLoop();
}

bool OrvaneApp::startFolderAccess(const std::string& key, const File& folder, const File& defaultFolder,
                                  File& output)
{
    // The default folder needs no bookmark. output is left untouched here, so the caller must have
    // set it.
    if (!defaultFolder.getFullPathName().empty() && folder == defaultFolder)
        return true;
    const std::optional<std::string> data = standardUserDefaults().dataForKey(key);
    if (!data)
        return false;
    std::string path;
    platform::Error error;
    if (!platform::Bookmark::resolveBookmarkData(*data, path, error))
    {
        platform::ErrorPresenter::presentError(error);
        return false;
    }
    if (!File(path).exists() || !platform::Bookmark::startAccessingSecurityScopedResource(path))
        return false;
    // The bookmark's path wins over the folder passed in, which may differ.
    output = File(path);
    return true;
}

File OrvaneApp::askUserForFolder(const juce::String& title, const juce::String& message, const std::string& key,
                                 const File& defaultFolder, bool keepAllowed)
{
    juce::Process::makeForegroundProcess();
    FolderAlert alert;
    alert.icon = juce::MessageBoxIconType::QuestionIcon;
    alert.title = title;
    alert.message = message;
    alert.buttons = { { translated("Select folder"), selectFolder }, { translated("Reset to default"), resetToDefault } };
    if (keepAllowed)
        alert.buttons.emplace_back(translated("Keep existing"), keepExisting);
    switch (runFolderAlert(alert))
    {
    case resetToDefault:
        return defaultFolder;
    case selectFolder:
        return askForFolderAccess(key, defaultFolder);
    // Covers keeping the folder and a dismissal, which can happen even without a keep button.
    default:
        return File();
    }
}

File OrvaneApp::askForFolderAccess(const std::string& key, const File& defaultFolder)
{
    platform::OpenPanel::Request request;
    request.title = Resources::Translate("Select folder");
    request.directory = defaultFolder.getFullPathName();
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    const std::vector<std::string> chosen = platform::OpenPanel::runModal(request);
    if (chosen.size() != 1)
        return File();
    const File folder(chosen.front());
    if (folder == defaultFolder)
        return defaultFolder;

    std::string data;
    platform::Error error;
    if (!platform::Bookmark::createBookmarkData(folder.getFullPathName(), data, error))
    {
        platform::ErrorPresenter::presentError(error);
        return File();
    }
    platform::UserDefaults defaults = standardUserDefaults();
    defaults.setData(key, data);
    // The folder is of use only with its bookmark on record, since startFolderAccess() looks it up
    // afterwards; a failed write therefore counts as no choice.
    if (!defaults.synchronize())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Storing the folder bookmark failed");
        return File();
    }
    return folder;
}

bool OrvaneApp::ensureFolderAccess(const std::string& key, const File& folder, const File& defaultFolder,
                                   const juce::String& message, File& output)
{
    output = folder;
    if (startFolderAccess(key, folder, defaultFolder, output))
        return true;
    // One prompt only: after it a second attempt decides. A dismissal leaves output empty and
    // returns false.
    const File answer = askUserForFolder(translated("Error"), message, key, defaultFolder, false);
    output = answer;
    if (answer.getFullPathName().empty())
        return false;
    return startFolderAccess(key, answer, defaultFolder, output);
}

bool OrvaneApp::ensureStorageFolderAccess()
{
    const File storage = Options::StorageDirectory();
    const juce::String message = "Can't access the Orvane storage folder "
                                 + juce::String::fromUTF8(storage.getFullPathName().c_str())
                                 + ". Please select the folder where Orvane currently stores media files.";
    File folder;
    const bool accessible = ensureFolderAccess(storageBookmarkKey, storage, Options::AppDataDirectory(), message, folder);

    // Read now, because moveStorage() clears the option.
    const bool moveWasAsked = Options::MoveStorage();
    File output = folder;
    const bool usable = moveStorage(folder, accessible, output);
    if (usable)
    {
        // The default folder may not exist yet, as startFolderAccess() accepts it unchecked.
        if (!output.exists())
            output.createDirectory();
        if (output != Options::StorageDirectory())
        {
            Options::StorageDirectory(output);
            saveOptions();
            return true;
        }
    }
    // Reached when the folder stays the same or is unusable: the cleared request still has to be
    // saved, or the next start would ask again.
    if (moveWasAsked)
        saveOptions();
    return usable;
}

bool OrvaneApp::moveStorage(const File& oldFolder, bool oldAccessible, File& output)
{
    // Returns whether output is usable. Without a request that is just the old folder's state, and
    // output keeps the caller's value.
    if (!Options::MoveStorage())
        return oldAccessible;
    // Cleared before asking, so that one request leads to one prompt whatever the answer.
    Options::MoveStorage(false);

    const File appData = Options::AppDataDirectory();
    const File chosen = askUserForFolder(translated("Select new media folder"), translated("Select new media folder desc"),
                                         newStorageBookmarkKey, appData, true);
    if (chosen.getFullPathName().empty())
        return oldAccessible;
    // This may already write the new path to output, so the branches below that return true set it
    // themselves.
    const bool newAccessible = startFolderAccess(newStorageBookmarkKey, chosen, appData, output);

    auto warn = [this](const char* title, const char* message)
    {
        FolderAlert alert;
        alert.title = translated(title);
        alert.message = translated(message);
        alert.buttons = { { "OK", 1 } };
        runFolderAlert(alert);
    };
    if (!oldAccessible && !newAccessible)
        return false;
    // Nothing can be copied from the old folder, so the new one is taken as it is, after a
    // warning.
    if (!oldAccessible)
    {
        warn("Can't access the old media folder", "Can't access the old media folder desc");
        adoptNewStorageBookmark();
        output = chosen;
        return true;
    }
    if (!newAccessible)
    {
        warn("Can't access the selected media folder", "Can't access the selected media folder desc");
        output = oldFolder;
        return true;
    }

    // Entries pair up by index: with just medias in /a and /b chosen, the lists are /a/medias and
    // /b/medias.
    std::vector<File> sources, targets;
    for (const char* name : movedFolderNames)
    {
        // A missing source would only delete its target.
        if (!oldFolder.getChildFile(name).exists())
            continue;
        sources.push_back(oldFolder.getChildFile(name));
        targets.push_back(chosen.getChildFile(name));
    }
    // Must come before the mover starts; a refusal still returns true because the old folder is
    // accessible at this point.
    if (foldersOverlap(sources, targets))
    {
        warn("File copying failed", "File copying failed desc");
        output = oldFolder;
        return true;
    }
    if (!confirmReplacingRecordings(chosen))
    {
        output = oldFolder;
        return true;
    }
    // Nothing to move counts as moved, without calling the mover.
    const bool moved = sources.empty()
                       || ShellScreens::get().runFolderMover(translated("Moving media folder..."), sources, targets,
                                                             moverThreadPriority);
    if (!moved)
    {
        warn("File copying failed", "File copying failed desc");
        output = oldFolder;
        return true;
    }
    // The main bookmark changes only after success, so after a failed copy it still fits the old
    // folder.
    adoptNewStorageBookmark();
    output = chosen;
    return true;
}

// The mover replaces what the chosen folder holds: recordings there are only lost after a yes.
bool OrvaneApp::confirmReplacingRecordings(const File& chosen)
{
    bool holds = false;
    for (const char* name : movedFolderNames)
        holds = holds || holdsRecordings(chosen.getChildFile(name));
    if (!holds)
        return true;
    FolderAlert alert;
    alert.icon = juce::MessageBoxIconType::QuestionIcon;
    alert.title = translated("Replace media folder");
    alert.message = translated("Replace media folder desc");
    alert.buttons = { { translated("Yes"), 1 }, { translated("No"), 0 } };
    return runFolderAlert(alert) == 1;
}

} // namespace oc
