#pragma once

#include "foundation/oc_Error.h"
#include "scriptingbridge/oc_ScriptingBridge.h"

#include <memory>
#include <optional>
#include <string>

namespace oc
{

// Adds exported files to a user playlist of a music application through the scripting bridge. The
// application's failed events and its absence are kept as the last error for the rest of the bridge's life;
// the failures of one add (the track's own error, a track missing afterwards, a playlist not made) are the
// last error only until the next add.
class ScriptingMusicBridge : public platform::sb::ApplicationDelegate
{
public:
    // The application missing.
    static constexpr int applicationNotFoundCode = -10780;
    // An add that went wrong inside the application.
    static constexpr int addFailedCode = -10000;

    ~ScriptingMusicBridge();

    bool appIsInstalled();
    // The user playlist of that name, made when missing; null when it cannot be had.
    std::shared_ptr<platform::sb::Playlist> getPlaylist(const std::string& name);
    void addTrack(const std::string& path, bool keep, const std::string& playlistName);
    // Same device and file number.
    static bool isSameFileAs(const std::string& pathA, const std::string& pathB);

    void eventDidFail(const platform::Error& error) override;

    // The kept error, else the error of the last add.
    std::optional<platform::Error> lastError() const;
    // The error that ends every later call.
    const std::optional<platform::Error>& lastingError() const { return kept; }
    void setLastError(const platform::Error& error) { kept = error; }

    const std::string& bundleIdentifier() const { return identifier; }

protected:
    explicit ScriptingMusicBridge(std::string bundleIdentifier);

    std::shared_ptr<platform::sb::Application> application();
    std::shared_ptr<platform::sb::Source> librarySource();

private:
    std::string identifier;
    std::shared_ptr<platform::sb::Application> app;
    std::shared_ptr<platform::sb::Source> library;
    std::shared_ptr<platform::sb::Playlist> playlist;
    std::optional<platform::Error> kept;
    std::optional<platform::Error> addError;

    bool failed() const { return kept.has_value(); }
    void failAdd(const std::string& text);
};

// The Music app ("com.apple.Music").
class MusicBridge : public ScriptingMusicBridge
{
public:
    MusicBridge();
    std::shared_ptr<platform::sb::Application> getApp() { return application(); }
    std::shared_ptr<platform::sb::Source> getLibrary() { return librarySource(); }
};

// iTunes ("com.apple.iTunes"), where it is still installed.
class iTunesBridge : public ScriptingMusicBridge
{
public:
    iTunesBridge();
    std::shared_ptr<platform::sb::Application> getiTunes() { return application(); }
    std::shared_ptr<platform::sb::Source> getiTunesLibrary() { return librarySource(); }
};

} // namespace oc
