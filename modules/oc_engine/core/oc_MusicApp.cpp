/*
 * Chooses the application that takes exported files and passes the adds on to its bridge. The
 * choice is made at the first add, iTunes before Music, and kept for the object's life.
 */
#include "oc_engine/core/oc_MusicApp.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_engine/core/oc_MusicBridge.h"

namespace oc
{

MusicApp::MusicApp() = default;

// Defined here because the unique_ptr needs the complete bridge type, which the header only
// declares.
MusicApp::~MusicApp() = default;

bool MusicApp::isInstalled()
{
    return iTunesBridge().appIsInstalled() || MusicBridge().appIsInstalled();
}

void MusicApp::addTrack(const File& file, bool keepFile, const std::string& playlistName)
{
    if (!musicApp)
    {
        musicApp = std::make_unique<iTunesBridge>();
        if (!musicApp->appIsInstalled())
            musicApp = std::make_unique<MusicBridge>();
    }
    // Without this check a failed application would be called again for every further file.
    if (const auto& error = musicApp->lastingError())
    {
        CTracer::Instance()->Write(CTracer::ERROR, "MusicApp call failed: %s", error->localizedDescription.c_str());
        return;
    }
    musicApp->addTrack(file.getFullPathName(), keepFile, playlistName);
}

std::optional<platform::Error> MusicApp::lastError() const
{
    return musicApp ? musicApp->lastError() : std::nullopt;
}

} // namespace oc
