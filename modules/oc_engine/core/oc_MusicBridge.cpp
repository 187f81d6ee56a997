/*
 * Drives a music application through scripting calls to put exported files into a user playlist.
 * An add walks from the application to its library source, from there to the playlist, and then
 * hands over the file's URL; what was found on the way is cached in the bridge. Scripting calls do
 * not return their errors: these arrive through eventDidFail, which sets the kept error, so the
 * steps test failed() after calling out. Problems of a single file go into addError instead and
 * leave the bridge usable.
 */
#include "oc_engine/core/oc_MusicBridge.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"

#include <vector>

namespace oc
{

ScriptingMusicBridge::ScriptingMusicBridge(std::string bundleIdentifier) : identifier(std::move(bundleIdentifier)) {}

ScriptingMusicBridge::~ScriptingMusicBridge()
{
    // The application object is shared and may outlive this bridge, so it must not keep a pointer
    // to it.
    if (app)
        app->setDelegate(nullptr);
}

// Looks the application up on first use. When it is not found, app stays null and the kept error
// is set, which ends every later add.
std::shared_ptr<platform::sb::Application> ScriptingMusicBridge::application()
{
    if (!app)
    {
        app = platform::sb::Application::withBundleIdentifier(identifier);
        if (app)
            app->setDelegate(this);
        else
            kept = platform::Error { applicationNotFoundCode, identifier, "Couldn't find " + identifier };
    }
    return app;
}

bool ScriptingMusicBridge::appIsInstalled()
{
    return application() != nullptr;
}

std::shared_ptr<platform::sb::Source> ScriptingMusicBridge::librarySource()
{
    // Without the application its missing-application error says it all.
    if (!application())
        return library;
    for (const auto& source : app->sources())
    {
        if (source && source->kind() == platform::sb::fourCharCode("kLib"))
        {
            if (source->exists())
                library = source;
            // The first library source ends the search, even if it does not exist; library then
            // keeps its earlier value.
            break;
        }
    }
    if (!library && !failed())
        CTracer::Instance()->Write(CTracer::ERROR, "Couldn't find %s library ", identifier.c_str());
    return library;
}

std::shared_ptr<platform::sb::Playlist> ScriptingMusicBridge::getPlaylist(const std::string& name)
{
    if (playlist && playlist->exists())
        return playlist;
    const std::shared_ptr<platform::sb::Source> source = librarySource();
    std::shared_ptr<platform::sb::PlaylistList> userPlaylists = source ? source->userPlaylists() : nullptr;
    // A failed event already explains the missing playlist, so nothing is created on top of it.
    if (failed())
        return nullptr;
    playlist = userPlaylists ? userPlaylists->objectWithName(name) : nullptr;
    if (failed())
        return nullptr;
    if (playlist && playlist->exists())
        return playlist;

    std::shared_ptr<platform::sb::Object> made = app ? app->makeObject("user playlist", { { "name", name } }) : nullptr;
    if (made && userPlaylists)
    {
        // The new object becomes part of the library only once it is added to the list; it is then
        // fetched again by name to get it as a playlist.
        userPlaylists->addObject(made);
        playlist = userPlaylists->objectWithName(name);
    }
    else if (!failed())
        CTracer::Instance()->Write(CTracer::ERROR, "Couldn't create Orvane playlist");
    return playlist;
}

void ScriptingMusicBridge::failAdd(const std::string& text)
{
    addError = platform::Error { addFailedCode, identifier, text };
}

void ScriptingMusicBridge::addTrack(const std::string& path, bool keep, const std::string& playlistName)
{
    addError.reset();
    const std::string url = platform::sb::fileURLWithPath(path);
    const std::shared_ptr<platform::sb::Playlist> target = getPlaylist(playlistName);
    if (failed())
        return;
    // Reached without a failed event, so an error for this add has to be set by hand.
    if (!target || !target->exists())
        return failAdd("Couldn't create Orvane playlist");

    // The application is set here, since a playlist can only have come from its library.
    const std::shared_ptr<platform::sb::Track> track = app->add({ url }, target);
    if (failed())
        return;
    // The track's own error is more exact than the general text below, so it is tested first.
    if (track && track->lastError())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Could not add track to %s: %s", identifier.c_str(),
                                   track->lastError()->localizedDescription.c_str());
        addError = *track->lastError();
        return;
    }
    if (!track || !track->exists())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Could not add track to %s", identifier.c_str());
        return failAdd("Could not add track to " + identifier);
    }
    if (keep)
        return;
    // The application made its own copy: the export is no longer needed. Never delete the file it plays.
    const std::string location = track->location();
    // If the location names no existing file, nothing proves a copy was made and the export stays.
    if (File(location).existsAsFile() && !isSameFileAs(location, path))
        File(path).deleteFile();
}

bool ScriptingMusicBridge::isSameFileAs(const std::string& pathA, const std::string& pathB)
{
    return File(pathA).isSameFileAs(File(pathB));
}

void ScriptingMusicBridge::eventDidFail(const platform::Error& error)
{
    CTracer::Instance()->Write(CTracer::ERROR, "%s call failed: %s", identifier.c_str(),
                               error.localizedDescription.c_str());
    kept = error;
}

std::optional<platform::Error> ScriptingMusicBridge::lastError() const
{
    // A lasting error hides that of the last add.
    return kept ? kept : addError;
}

MusicBridge::MusicBridge() : ScriptingMusicBridge("com.apple.Music") {}

iTunesBridge::iTunesBridge() : ScriptingMusicBridge("com.apple.iTunes") {}

} // namespace oc
