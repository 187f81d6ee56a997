#pragma once

#include "foundation/oc_Error.h"

#include <memory>
#include <optional>
#include <string>

namespace oc
{

class File;
class ScriptingMusicBridge;

// Adds exported files to a user playlist of iTunes where it is installed, else of the Music app. Once the
// application failed for good (missing, refused, an event failed), every later call fails with that error.
class MusicApp
{
public:
    MusicApp();
    ~MusicApp();
    MusicApp(const MusicApp&) = delete;
    MusicApp& operator=(const MusicApp&) = delete;

    // Whether iTunes or the Music app is there to take files; without one, exporting to it is neither offered
    // nor done.
    static bool isInstalled();

    void addTrack(const File& file, bool keepFile, const std::string& playlistName);
    // The error of the last call, or none.
    std::optional<platform::Error> lastError() const;

private:
    std::unique_ptr<ScriptingMusicBridge> musicApp;
};

} // namespace oc
