/*
 * Builds the all-tracks source, which only New can create and which goes straight into a
 * reference-counted pointer; its resume flags are constants, independent of any state.
 */
#include "oc_data/general/oc_AllTracksTrackSource.h"

#include "oc_basics/localisation/oc_Resources.h"

namespace oc
{

AllTracksTrackSource::AllTracksTrackSource()
    : OVTrackSource(TrackSourceKind::allTracks, Resources::Translate("Tracks"), std::string(), std::string())
{
    // The base constructor takes no ID, so the fixed one is set here.
    setID(Identifier());
}

ReferenceCountedObjectPtr<AllTracksTrackSource> AllTracksTrackSource::New()
{
    return ReferenceCountedObjectPtr<AllTracksTrackSource>(new AllTracksTrackSource());
}

void AllTracksTrackSource::getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const
{
    tracksOnly = true;
    live = false;
    splitStream = true;
}

} // namespace oc
