#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

#include <memory>
#include <string>

namespace oc
{

// The script module "track": read-only access for user scripts to the media that a library event is
// about. The host binds an ITrackMedia* to the module object as its native instance; the object has
// getArtist, getAlbum, getTitle, getFeedName, getMetadataSearchIsFinished, getAlbumArtSearchIsFinished
// and getStreamingIsFinished, none taking arguments.
class TrackScriptingBridge : public JavaScriptModule
{
public:
    // Registers the module under "track"; called once by the engine's global initialisation.
    static void Register();
    static std::unique_ptr<JavaScriptModule> Create();

    std::string id() const override;
    bool loadCModule(duk_context* context) override;
};

} // namespace oc
