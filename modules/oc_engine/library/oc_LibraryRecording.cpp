/*
 * Manages which stations and personal radios are recorded. Public calls are posted to the
 * library's queue; there, sources of other kinds are skipped one by one. Two things are kept
 * apart: the stored user-recorded flag, which marks a source as belonging to the recording list,
 * and the stream manager's active sources, which do the work. Starting touches both, stopping
 * touches just the stream manager, and removing touches just the flag. Listeners hear of changes
 * to the flag and can then ask for the sorted list.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <algorithm>

namespace oc
{

namespace
{

// The kind and the actual class must both fit. A source that reports the station kind but is not a
// Radio gives null from the cast, as does a null source.
ReferenceCountedObjectPtr<Radio> asStation(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    if (source == nullptr || source->getKind() != TrackSourceKind::radioStation)
        return nullptr;
    return dynamic_cast<Radio*>(source.get());
}

ReferenceCountedObjectPtr<OVPersonalRadio> asPersonalRadio(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    if (source == nullptr || source->getKind() != TrackSourceKind::personalRadio)
        return nullptr;
    return dynamic_cast<OVPersonalRadio*>(source.get());
}

// Only stations and personal radios are recorded; anything else is passed over with a warning.
bool isRecordable(const ReferenceCountedObjectPtr<OVTrackSource>& source, const char* operation)
{
    if (asStation(source) != nullptr || asPersonalRadio(source) != nullptr)
        return true;
    // A null source is logged as kind 0, since it has no kind to read.
    CTracer::Instance()->Write(CTracer::WARNING, "%s: source of kind %d is neither a station nor a personal radio",
                               operation, source != nullptr ? static_cast<int>(source->getKind()) : 0);
    return false;
}

} // namespace

void LibraryImp::getRecordingTrackSources(void* context)
{
    post("doGetRecordingTrackSources", &LibraryImp::doGetRecordingTrackSources, context);
}

void LibraryImp::startRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources, bool live,
                                            bool splitStream, bool background)
{
    post("doStartRecordingTrackSources", &LibraryImp::doStartRecordingTrackSources, std::move(sources), live,
         splitStream, background);
}

void LibraryImp::stopRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources,
                                           bool keepBackground)
{
    post("doStopRecordingTrackSources", &LibraryImp::doStopRecordingTrackSources, std::move(sources), keepBackground);
}

void LibraryImp::removeTrackSourcesFromRecording(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources)
{
    post("doRemoveTrackSourcesFromRecording", &LibraryImp::doRemoveTrackSourcesFromRecording, std::move(sources));
}

// Stores the source in the repository for its kind. A station goes through updateLocalState rather
// than the full Update; a source of another kind is silently ignored, which is why callers check
// isRecordable first.
void LibraryImp::writeRecordingState(const TrackSourcePtr& source)
{
    if (const auto station = asStation(source))
        m_radioRepository.updateLocalState(station);
    else if (const auto personalRadio = asPersonalRadio(source))
        m_personalRadioRepository.update(personalRadio);
}

void LibraryImp::doStartRecordingTrackSources(std::vector<TrackSourcePtr> sources, bool live, bool splitStream,
                                              bool background)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    for (const auto& source : sources)
    {
        // One unsuitable source does not end the batch; the remaining ones are still started.
        if (!isRecordable(source, "doStartRecordingTrackSources"))
            continue;
        // Flag, activity time and, for a station, the preferred mode are set before
        // writeRecordingState, so a single write stores them together.
        source->setUserRecorded(true);
        source->setLastFeedActivity(Time::getCurrentTime());
        // trackListOf must yield a list here, because its current reference is read at once. List
        // and reference are then handed to the stream manager along with the source.
        const TrackListPtr list = trackListOf(source);
        const ReferenceCountedObjectPtr<ITrackRef> ref = list->getCurrentTrackRef();
        if (const auto station = asStation(source))
            station->updatePreferedRecordingMode(splitStream);
        writeRecordingState(source);
        m_streamManager.addActiveTrackSource(source, list, ref, live, splitStream, false, background);
    }
    // Sent once after the loop, not per source, and also when every source was skipped.
    m_listeners.queue(&ILibrary::Listener::onLibraryRecordingTrackSourcesChanged);
}

// Ends the activity but leaves the user-recorded flag and the stored state as they are, so the
// source stays in the recording list and no change event is queued.
void LibraryImp::doStopRecordingTrackSources(std::vector<TrackSourcePtr> sources, bool keepBackground)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    for (const auto& source : sources)
        if (isRecordable(source, "doStopRecordingTrackSources"))
            m_streamManager.removeActiveTrackSource(source, keepBackground);
}

// The counterpart of stopping: clears the stored flag, so the source leaves the recording list,
// without calling the stream manager. A recording in progress has to be ended through
// doStopRecordingTrackSources.
void LibraryImp::doRemoveTrackSourcesFromRecording(std::vector<TrackSourcePtr> sources)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    for (const auto& source : sources)
    {
        if (!isRecordable(source, "doRemoveTrackSourcesFromRecording"))
            continue;
        source->setUserRecorded(false);
        writeRecordingState(source);
    }
    m_listeners.queue(&ILibrary::Listener::onLibraryRecordingTrackSourcesChanged);
}

void LibraryImp::doGetRecordingTrackSources(void* context)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<OVPersonalRadioRepository::PersonalRadioPtr> personalRadios;
    m_personalRadioRepository.getRecordingTrackSources(personalRadios);
    std::vector<RadioRepository::RadioPtr> stations;
    m_radioRepository.getRecordingTrackSources(stations);

    // Personal radios go in first, and the stable sort keeps that order for equal names. A
    // personal radio "Jazz" with the stations "abba", "Jazz" and "Zed" gives: the personal radio
    // "Jazz", the station "Jazz", "Zed", "abba".
    std::vector<TrackSourcePtr> sources(personalRadios.begin(), personalRadios.end());
    sources.insert(sources.end(), stations.begin(), stations.end());
    // std::string compares as unsigned bytes: upper case before lower case, a prefix first.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const TrackSourcePtr& a, const TrackSourcePtr& b) { return a->getName() < b->getName(); });
    m_listeners.queue(&ILibrary::Listener::onLibraryGetRecordingTrackSourcesFinished, context, sources);
}

} // namespace oc
