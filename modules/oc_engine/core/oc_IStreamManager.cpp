/*
 * Holds the parts of the stream manager that need no running worker: filling in the record of one
 * active source, and two display rules that turn a state into texts and into the visibility of a
 * button. Both rules are static and work only from their arguments, the options and the
 * translations. The button rule compares states by number, so the order of the State values
 * matters here.
 */
#include "oc_engine/core/oc_IStreamManager.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"

namespace oc
{

IStreamManager::ActiveTrackSource::ActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                     ReferenceCountedObjectPtr<ITrackList> list, bool isLive,
                                                     bool split, bool onlyTracks, bool inBackground)
    : trackSource(std::move(source)), trackList(std::move(list)), live(isLive), splitStream(split),
      tracksOnly(onlyTracks), background(inBackground)
{
    // The reference is the list's current one at this moment and does not follow the list later;
    // without a list it stays null.
    if (trackList != nullptr)
        trackRef = trackList->getCurrentITrackRef();
}

void IStreamManager::getInfoForState(State state, bool live, bool background, bool showStopped, std::string& title,
                                     std::string& text)
{
    const auto set = [&](const char* titleKey, const char* textKey)
    {
        title = Resources::Translate(titleKey);
        text = Resources::Translate(textKey);
    };
    switch (state)
    {
    // The same state reads differently when the options allow recording over WiFi only.
    case NoNetwork:
        if (Options::WifiRecordingOnly())
            set("No WiFi", "No WiFi Desc");
        else
            set("No Network", "No Network Desc");
        return;
    case StorageLow:
        set("Storage Low", "Storage Low Desc");
        return;
    case RecordingDisabled:
        set("Recording Disabled", "Recording Disabled Desc");
        return;
    case Paused:
        set(background ? "Background Recording Paused" : "Recording Paused", "Recording Paused Desc");
        return;
    case Active:
    case ActiveReserved:
        if (live)
            set("Streaming Active", "Streaming Active Desc");
        else
            set(background ? "Background Recording Active" : "Recording Active", "Recording Active Desc");
        return;
    default:
        if (showStopped)
            title = Resources::Translate("Streaming Stopped");
        return;
    }
}

bool IStreamManager::getStreamingStateButtonVisibility(State state, ReferenceCountedObjectPtr<OVTrackSource> source)
{
    // States 0 to 2 show the button even without a source or for a playlist; from Paused (3) on, a
    // source that is not a playlist is needed.
    if (state < Paused)
        return true;
    if (source == nullptr)
        return false;
    return state != Stopped && !source->isPlaylist();
}

} // namespace oc
