/*
 * Runs the life of a sectioned track view, from registration to hand-over. aboutToOpen starts the
 * worker and asks the library for the list of all tracks; the answer, later library events and
 * filterAndSort lead to rebuildSections, which queues a build on the worker. The finished pair
 * returns through the GUI queue to setSections, which stores it as pending and tells the listener.
 * New sections become visible to the getters once refreshSections is called. aboutToClose takes
 * back the registrations, and a later aboutToOpen makes them again.
 */
#include "oc_engine/library/oc_SectionedTrackViewImpl.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"

#include <utility>

namespace oc
{

ReferenceCountedObjectPtr<SectionedTrackView> SectionedTrackView::New(OCGuiCallQueue* guiQueue,
                                                                      ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                                                      ReferenceCountedObjectPtr<ILibrary> library)
{
    return new SectionedTrackViewImpl(guiQueue, std::move(mixer), std::move(library));
}

SectionedTrackViewImpl::SectionedTrackViewImpl(OCGuiCallQueue* guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                                               ReferenceCountedObjectPtr<ILibrary> library)
    : guiQueue(guiQueue), mixer(std::move(mixer)), library(std::move(library))
{
}

SectionedTrackViewImpl::~SectionedTrackViewImpl()
{
    // An owner that skipped aboutToClose must not leave the library or the mixer with a dangling listener.
    removeRegistrations();
    // Queued rebuilds capture this and use guiQueue and alive. Members are destroyed in reverse
    // order of declaration, so alive would go before worker; stopping the worker here comes ahead
    // of both.
    worker.stop(true);
    MixerListenerRelay::release(mixerRelay, *guiQueue);
}

void SectionedTrackViewImpl::aboutToOpen()
{
    if (!worker.isStarted())
        worker.start(this);
    if (!registeredWithLibrary)
    {
        library->addListener(this, *guiQueue);
        registeredWithLibrary = true;
    }
    if (!registeredWithMixer && mixer != nullptr)
    {
        MixerListenerRelay::release(mixerRelay, *guiQueue); // the one of an earlier opening
        mixerRelay = new MixerListenerRelay(*this);
        mixer->AddListener(mixerRelay.get(), guiQueue);
        registeredWithMixer = true;
    }
    const ReferenceCountedObjectPtr<OVNode> node = library->getAllTracksNode();
    if (node == nullptr)
        return;
    // The view passes itself as the context, by which onLibraryTrackSourcePrepared knows its own
    // answer. Data that is missing or no OVTrackSource is passed on as a null source. The request
    // is made on each opening, even when the registrations already stand.
    ReferenceCountedObjectPtr<IOVNodeData> data = node->getData();
    library->getTrackSource(this, node, ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(data.get())));
}

void SectionedTrackViewImpl::removeRegistrations()
{
    // The flags make a second call harmless, as when the destructor follows aboutToClose. The
    // detached relay stays in mixerRelay until the next opening or the destructor releases it.
    if (registeredWithMixer)
    {
        mixerRelay->detach(*mixer);
        registeredWithMixer = false;
    }
    if (registeredWithLibrary)
    {
        library->removeListener(this);
        registeredWithLibrary = false;
    }
}

void SectionedTrackViewImpl::aboutToClose(bool stopWorker)
{
    // Registrations go first so that no new library or mixer event starts a rebuild, then the
    // worker, if asked for. The flush comes last because both could still have put calls on the
    // GUI queue.
    removeRegistrations();
    if (stopWorker)
        worker.stop(true);
    guiQueue->flush();
}

void SectionedTrackViewImpl::setListener(ISectionedTrackView::Listener* newListener)
{
    listener = newListener;
    if (listener == nullptr)
        return;
    {
        // A new listener has to find something when it refreshes: the shown sections are offered
        // again unless a newer pair is waiting. The lock ends with this block, before the listener
        // is called, because refreshSections takes it too.
        SharedData<SharedStateHolder>::WriteAccess state(sharedState);
        if (state->pendingSections == nullptr)
        {
            state->pendingSections = sections;
            state->pendingPositions = positions;
        }
    }
    listener->onSectionedTrackViewRefresh();
}

unsigned long SectionedTrackViewImpl::getNumberOfSections()
{
    return static_cast<unsigned long>(sections->size());
}

const ISectionedTrackView::Section& SectionedTrackViewImpl::getSection(unsigned long index)
{
    // The index is not checked and must be below getNumberOfSections. The reference may dangle
    // once refreshSections has put other sections in place.
    return (*sections)[index];
}

unsigned long SectionedTrackViewImpl::getNumberOfRows(unsigned long section)
{
    return static_cast<unsigned long>((*sections)[section].trackRefs.size());
}

ReferenceCountedObjectPtr<ITrackRef> SectionedTrackViewImpl::getItem(unsigned long section, unsigned long row)
{
    return (*sections)[section].trackRefs[row];
}

bool SectionedTrackViewImpl::getPosition(ReferenceCountedObjectPtr<ITrackRef> trackRef, Position& position)
{
    if (trackRef == nullptr)
        return false;
    // An ID that the filter left out is not in the index; the caller's position then stays
    // untouched.
    const auto found = positions->find(trackRef->getTrackRefID());
    if (found == positions->end())
        return false;
    position = found->second;
    return true;
}

void SectionedTrackViewImpl::filterAndSort(std::string newFilterBy, bool newPinnedOnly, int newSortColumnId,
                                           bool ascending)
{
    filterBy = std::move(newFilterBy);
    pinnedOnly = newPinnedOnly;
    sortColumnId = newSortColumnId;
    sortAscending = ascending;
    rebuildSections();
}

void SectionedTrackViewImpl::refreshSections()
{
    SharedData<SharedStateHolder>::WriteAccess state(sharedState);
    // Nothing pending: a second refresh keeps the sections rather than emptying the index.
    if (state->pendingSections == nullptr)
        return;
    // Both move under one lock, so a position found in the index fits the sections shown with it.
    sections = std::move(state->pendingSections);
    positions = std::move(state->pendingPositions);
    state->pendingSections = nullptr;
    state->pendingPositions = nullptr;
}

// ---- Building sections

void SectionedTrackViewImpl::rebuildSections()
{
    if (trackList == nullptr)
        return;
    // The settings are copied into the call, so the worker does not read fields that filterAndSort
    // may be changing, and the captured pointer keeps the list alive. Without a list nothing is
    // queued; the settings wait in their fields until one arrives.
    worker.queuef([this, list = trackList, filter = filterBy, pinned = pinnedOnly, column = sortColumnId,
                   ascending = sortAscending]
                  { doRebuildSections(list, filter, pinned, column, ascending); });
}

// On the worker: touches no field of the view but the GUI queue.
void SectionedTrackViewImpl::doRebuildSections(ReferenceCountedObjectPtr<TrackList> list, std::string filter,
                                               bool pinned, int column, bool ascending)
{
    OC_ASSERT_ON_QUEUE(worker);
    Built built = buildSections(list, filter, pinned, column, ascending);
    guiQueue->queuef(
        [this, token = std::weak_ptr<bool>(alive), built = std::move(built)]() mutable
        {
            if (!token.expired())
                setSections(std::move(built.sections), std::move(built.positions));
        });
}

void SectionedTrackViewImpl::setSections(SectionsPtr newSections, PositionsPtr newPositions)
{
    {
        // A pair that was not picked up yet is replaced, so the latest build wins. Without a
        // listener it stays pending until setListener announces it.
        SharedData<SharedStateHolder>::WriteAccess state(sharedState);
        state->pendingSections = std::move(newSections);
        state->pendingPositions = std::move(newPositions);
    }
    if (listener != nullptr)
        listener->onSectionedTrackViewRefresh();
}

bool SectionedTrackViewImpl::threadIdle()
{
    // Consumes a wake-up that came with a call already drained, so the worker sleeps until the next one.
    return worker.interruptionPoint();
}

// ---- Library and mixer events

void SectionedTrackViewImpl::onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                                                          ReferenceCountedObjectPtr<OVTrackSource>,
                                                          ReferenceCountedObjectPtr<TrackList> list)
{
    // Answers to requests made with another context are ignored. If the list is null,
    // rebuildSections does nothing and the sections shown before remain.
    if (context != this)
        return;
    trackList = std::move(list);
    rebuildSections();
}

// The reference itself is not used: this and the other change events build everything anew from
// the list held in trackList.
void SectionedTrackViewImpl::onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef>)
{
    rebuildSections();
}

void SectionedTrackViewImpl::onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>>)
{
    rebuildSections();
}

void SectionedTrackViewImpl::onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack>)
{
    rebuildSections();
}

void SectionedTrackViewImpl::onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia>)
{
    rebuildSections();
}

void SectionedTrackViewImpl::onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist>, ReferenceCountedObjectPtr<Album>)
{
    rebuildSections();
}

void SectionedTrackViewImpl::OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef)
{
    // Sections do not depend on it.
    currentTrackRef = std::move(trackRef);
}

} // namespace oc
