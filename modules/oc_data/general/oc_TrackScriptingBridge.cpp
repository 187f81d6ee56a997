/*
 * Gives scripts read access to one media and its track through C functions on a module object.
 * Register stores the ID that the manager hands out, loadCModule leaves the module object on the
 * script stack, and each function fetches the native media from the context when it is called. A
 * function that returns 0 yields undefined in the script, which is how a missing media shows.
 */
#include "oc_data/general/oc_TrackScriptingBridge.h"

#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <duktape.h>

namespace oc
{

namespace
{
std::string& registeredId()
{
    static std::string id;
    return id;
}

ITrackMedia* boundMedia(duk_context* context)
{
    return static_cast<ITrackMedia*>(JavaScriptModule::getNativeInstance(context));
}

ITrack* boundTrack(duk_context* context, ITrackMedia*& media)
{
    // media is set even when the result is null, so that a caller can tell a media without a track
    // from no media at all.
    media = boundMedia(context);
    return media != nullptr ? media->getITrack() : nullptr;
}

// Returns 1 with the track column on the stack, or nothing without media or track.
duk_ret_t pushTrackColumn(duk_context* context, TrackColumn::Id column)
{
    ITrackMedia* media = nullptr;
    const ITrack* track = boundTrack(context, media);
    if (track == nullptr)
        return 0;
    const std::string text = track->getColumnString(column);
    // Passed with its length, so the text needs no end mark and may hold zero bytes.
    duk_push_lstring(context, text.data(), text.size());
    return 1;
}

duk_ret_t getArtist(duk_context* context)
{
    return pushTrackColumn(context, TrackColumn::artist);
}

duk_ret_t getAlbum(duk_context* context)
{
    return pushTrackColumn(context, TrackColumn::album);
}

duk_ret_t getTitle(duk_context* context)
{
    return pushTrackColumn(context, TrackColumn::title);
}

duk_ret_t getFeedName(duk_context* context)
{
    const ITrackMedia* media = boundMedia(context);
    if (media == nullptr)
        return 0;
    const std::string& name = media->getFeedName();
    duk_push_lstring(context, name.data(), name.size());
    return 1;
}

duk_ret_t getMetadataSearchIsFinished(duk_context* context)
{
    ITrackMedia* media = nullptr;
    const ITrack* track = boundTrack(context, media);
    if (track == nullptr)
        return 0;
    duk_push_boolean(context, track->getMetadataSearchPerformed());
    return 1;
}

duk_ret_t getAlbumArtSearchIsFinished(duk_context* context)
{
    ITrackMedia* media = nullptr;
    const ITrack* track = boundTrack(context, media);
    if (media == nullptr)
        return 0;
    // A media without a track or album answers false, not undefined: no finished search is known
    // for it.
    const ReferenceCountedObjectPtr<Album> album = track != nullptr ? track->getAlbum() : nullptr;
    duk_push_boolean(context, album != nullptr && album->getAlbumArtSearchPerformed());
    return 1;
}

duk_ret_t getStreamingIsFinished(duk_context* context)
{
    const ITrackMedia* media = boundMedia(context);
    if (media == nullptr)
        return 0;
    duk_push_boolean(context, media->getWritingHasFinished());
    return 1;
}

// The third value is the number of arguments, and Duktape reads the list up to the entry with the
// null name.
const duk_function_list_entry functions[] = {
    { "getArtist", getArtist, 0 },
    { "getAlbum", getAlbum, 0 },
    { "getTitle", getTitle, 0 },
    { "getFeedName", getFeedName, 0 },
    { "getMetadataSearchIsFinished", getMetadataSearchIsFinished, 0 },
    { "getAlbumArtSearchIsFinished", getAlbumArtSearchIsFinished, 0 },
    { "getStreamingIsFinished", getStreamingIsFinished, 0 },
    { nullptr, nullptr, 0 },
};

duk_ret_t createModuleObject(duk_context* context)
{
    duk_push_object(context);
    duk_put_function_list(context, -1, functions);
    return 1;
}
} // namespace

void TrackScriptingBridge::Register()
{
    registeredId() = JavaScriptModuleManager::Instance().Register("track", &TrackScriptingBridge::Create);
}

std::unique_ptr<JavaScriptModule> TrackScriptingBridge::Create()
{
    return std::make_unique<TrackScriptingBridge>();
}

std::string TrackScriptingBridge::id() const
{
    return registeredId();
}

bool TrackScriptingBridge::loadCModule(duk_context* context)
{
    duk_push_c_function(context, createModuleObject, 0);
    // Runs createModuleObject without arguments and leaves its object on top of the stack.
    // duk_call is not protected, so a script error there passes on to the caller of loadCModule.
    duk_call(context, 0);
    return true;
}

} // namespace oc
