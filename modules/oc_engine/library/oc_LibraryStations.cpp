/*
 * Maintains stations, the membership of stations in personal radios, and the saving and deletion
 * of track sources. Public calls are posted to the library's queue, and the methods that run there
 * change the object in memory, write it through its repository and then queue an event for
 * listeners. Deletion has two stages: a request that listeners receive, and a separate method that
 * removes the data. Deleting a station also takes it out of every personal radio, and any deleted
 * source is cleared from the shared playback state.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_services/providers/oc_VoteProvider.h"

#include <algorithm>

namespace oc
{

namespace
{
// Kind of the list item that opens the add-station dialog.
constexpr int32_t newRadioStationItemKind = 70;
// User activities of a station joining or leaving a personal radio.
constexpr auto feedAddedActivity = static_cast<UserActivityType::eUserActivityType>(37);
constexpr auto feedRemovedActivity = static_cast<UserActivityType::eUserActivityType>(38);
} // namespace

// ---- Queued entry points

void LibraryImp::addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    post("doAddOrRemoveFeed", &LibraryImp::doAddOrRemoveFeed, radio, personalRadio);
}

void LibraryImp::addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    post("doAddFeedIfNeeded", &LibraryImp::doAddFeedIfNeeded, radio, personalRadio);
}

void LibraryImp::addFeed(ReferenceCountedObjectPtr<Radio> radio, ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    post("doAddFeed", &LibraryImp::doAddFeed, radio, personalRadio);
}

void LibraryImp::removeFeed(ReferenceCountedObjectPtr<Radio> radio,
                            ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    post("doRemoveFeed", &LibraryImp::doRemoveFeed, radio, personalRadio);
}

void LibraryImp::updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    post("doUpdateTrackSource", &LibraryImp::doUpdateTrackSource, source);
}

void LibraryImp::deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    post("doDeleteTrackSource", &LibraryImp::doDeleteTrackSource, source);
}

void LibraryImp::getYourRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    post("doGetYourRadioStations", &LibraryImp::doGetYourRadioStations, context, node, withNewItem);
}

void LibraryImp::addRadioStation(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                 ReferenceCountedObjectPtr<Radio> radio, bool load, bool activate)
{
    post("doAddRadioStation", &LibraryImp::doAddRadioStation, context, node, withNewItem, radio, load, activate);
}

void LibraryImp::updatePersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    post("doUpdatePersonalRadio", &LibraryImp::doUpdatePersonalRadio, personalRadio);
}

// ---- Feeds

void LibraryImp::doAddOrRemoveFeed(RadioPtr radio, PersonalRadioPtr personalRadio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio == nullptr || personalRadio == nullptr)
        return;
    // Membership is tested when the call runs on the queue, not when it was posted, so two toggles
    // posted in a row for a station outside the personal radio first add it and then remove it.
    if (personalRadio->containsFeed(radio))
        doRemoveFeed(radio, personalRadio);
    else
        doAddFeed(radio, personalRadio);
}

// Leaves an existing member alone, without a write, a logged activity or an event. reconcileFeeds
// relies on this when it offers every server member to the local personal radio.
void LibraryImp::doAddFeedIfNeeded(RadioPtr radio, PersonalRadioPtr personalRadio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio == nullptr || personalRadio == nullptr || personalRadio->containsFeed(radio))
        return;
    doAddFeed(radio, personalRadio);
}

// Does not test for membership; callers that may meet a station already present use
// doAddFeedIfNeeded.
void LibraryImp::doAddFeed(RadioPtr radio, PersonalRadioPtr personalRadio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio == nullptr || personalRadio == nullptr)
        return;
    personalRadio->addFeed(radio);
    m_personalRadioRepository.addFeed(personalRadio, radio);
    // The genre string is rebuilt after the member list has changed and before the update, so that
    // the stored personal radio matches its new members.
    personalRadio->rebuildGenreString();
    m_personalRadioRepository.update(personalRadio);
    m_voteProvider.LogActivity(feedAddedActivity, VoteProvider::StationPtr(radio));
    m_listeners.queue(&ILibrary::Listener::onLibraryAddFeed, personalRadio, radio);
}

// Mirrors doAddFeed step by step: the object, the feed entry, the genre string, the stored
// personal radio, the logged activity, the event. Callers must not hold the feed lock of
// personalRadio, which removing takes itself.
void LibraryImp::doRemoveFeed(RadioPtr radio, PersonalRadioPtr personalRadio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio == nullptr || personalRadio == nullptr)
        return;
    personalRadio->removeFeed(radio);
    m_personalRadioRepository.removeFeed(personalRadio, radio);
    personalRadio->rebuildGenreString();
    m_personalRadioRepository.update(personalRadio);
    m_voteProvider.LogActivity(feedRemovedActivity, VoteProvider::StationPtr(radio));
    m_listeners.queue(&ILibrary::Listener::onLibraryRemoveFeed, personalRadio, radio);
}

// ---- Saving and deleting track sources

void LibraryImp::doUpdateTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (source == nullptr)
        return;
    // The kind selects the repository, and the cast guards against an object whose class does not
    // fit its kind. In that case nothing is stored and no event is queued.
    switch (source->getKind())
    {
    case TrackSourceKind::radioStation:
        if (auto* radio = dynamic_cast<Radio*>(source.get()))
        {
            m_radioRepository.Update(radio);
            m_listeners.queue(&ILibrary::Listener::onLibraryDataChanged, ReferenceCountedObjectPtr<IOVNodeData>(source.get()));
        }
        break;
    case TrackSourceKind::playlist:
        if (auto* playlist = dynamic_cast<OVPlaylist*>(source.get()))
        {
            m_playlistRepository.update(playlist);
            m_listeners.queue(&ILibrary::Listener::onLibraryDataChanged, ReferenceCountedObjectPtr<IOVNodeData>(source.get()));
        }
        break;
    case TrackSourceKind::personalRadio:
        // No event is queued here because doUpdatePersonalRadio queues onLibraryDataChanged
        // itself; a second one would announce the same change twice.
        if (auto* personalRadio = dynamic_cast<OVPersonalRadio*>(source.get()))
            doUpdatePersonalRadio(personalRadio);
        break;
    default:
        break;
    }
}

// Stores and announces in one step. It serves the posted call, the generic update above and the
// server sync after a merge that changed something.
void LibraryImp::doUpdatePersonalRadio(PersonalRadioPtr personalRadio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (personalRadio == nullptr)
        return;
    m_personalRadioRepository.update(personalRadio);
    m_listeners.queue(&ILibrary::Listener::onLibraryDataChanged,
                      ReferenceCountedObjectPtr<IOVNodeData>(personalRadio.get()));
}

// Deletes nothing: it passes the wish on to listeners. The data goes in
// doDeleteTrackSourceFromLibrary.
void LibraryImp::doDeleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    m_listeners.queue(&ILibrary::Listener::onLibraryWantRemoveTrackSource, source);
}

void LibraryImp::doDeleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (source == nullptr)
        return;
    // The track list is looked up through the source, so it goes first, before the source's own
    // entry is deleted.
    deleteTrackListOf(source);
    switch (source->getKind())
    {
    case TrackSourceKind::personalRadio:
        if (auto* personalRadio = dynamic_cast<OVPersonalRadio*>(source.get()))
            m_personalRadioRepository.deletePersonalRadio(personalRadio);
        break;
    case TrackSourceKind::playlist:
        if (auto* playlist = dynamic_cast<OVPlaylist*>(source.get()))
            m_playlistRepository.deletePlaylist(playlist);
        break;
    case TrackSourceKind::radioStation:
        if (auto* radio = dynamic_cast<Radio*>(source.get()))
        {
            // The station leaves the personal radios before its own entry is deleted, so the
            // removal events and genre strings are dealt with while the station is still stored.
            removeStationFromPersonalRadios(radio);
            m_radioRepository.Delete(RadioPtr(radio));
        }
        break;
    default:
        break;
    }
    // Runs for every kind, including those the switch does not handle. The event comes last, when
    // the shared state no longer names the source; the counted pointer keeps the object valid for
    // listeners.
    forgetDeletedSource(source);
    m_listeners.queue(&ILibrary::Listener::onLibraryRemoveTrackSource, source);
}

void LibraryImp::deleteTrackListOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    // The list's references go; their media stay for the purge of unused entries. The loaded list is
    // emptied first: it and its references hold each other.
    if (const auto list = m_trackRepository.getTrackList(source, false))
        list->clear();
    // Runs whether or not a list was found above, so the stored entries also go for a source whose
    // list was not loaded.
    m_trackRepository.deleteTrackListOf(source);
}

void LibraryImp::removeStationFromPersonalRadios(const RadioPtr& radio)
{
    // First pass: doRemoveFeed stores, logs and announces each removal. The loop runs over a
    // separate vector of personal radios, so changing their feeds does not disturb it.
    std::vector<PersonalRadioPtr> started;
    m_personalRadioRepository.getAll(started);
    for (const auto& personalRadio : started)
        if (personalRadio->containsFeed(radio))
            doRemoveFeed(radio, personalRadio);
    // Personal radios the user never started are not listed above; their feeds must not name a deleted
    // station either.
    std::vector<PersonalRadioPtr> cached;
    m_personalRadioRepository.getCached(cached);
    // Compares ids rather than pointers, so a second object for the same station is found too;
    // null entries are kept.
    const auto sameStation = [&](const RadioPtr& feed) { return feed != nullptr && feed->getID() == radio->getID(); };
    for (const auto& personalRadio : cached)
    {
        bool removed = false;
        personalRadio->updateFeeds(
            [&](std::vector<RadioPtr>& feeds)
            {
                // remove_if closes the gaps and returns the new end. For the feeds A, X, B with X
                // deleted, A and B move to the front, end points at the third place, and erase
                // leaves two entries.
                const auto end = std::remove_if(feeds.begin(), feeds.end(), sameStation);
                removed = end != feeds.end();
                feeds.erase(end, feeds.end());
            });
        // The genre string is rebuilt after updateFeeds has returned, outside its lock, and just
        // for personal radios that lost a member. This pass logs no activity and queues no event.
        if (removed)
            personalRadio->rebuildGenreString();
    }
    // Clears the stored membership in one statement, which also covers personal radios that
    // neither list contained. The kind is part of the condition because the id alone does not say
    // which sort of source a row refers to.
    m_database->ExecNonQuery("DELETE FROM PersonalRadioFeed WHERE FeedID = " + std::to_string(radio->getID())
                             + " AND FeedKind = " + std::to_string(TrackSourceKind::radioStation));
}

void LibraryImp::forgetDeletedSource(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    // Write access is held to the end of the method, so the comparison and the clearing form one
    // step and no other thread can activate a source in between.
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    const bool wasActive = state->activeTrackSource == source;
    const bool wasResumed = state->resumedTrackSource == source;
    // Deleting a source that is neither active nor resumed must leave the saved current source
    // untouched.
    if (!wasActive && !wasResumed)
        return;
    Options::setCurrentTrackSource(0, 0, false, false, false);
    // A listener that registers later must not hear of a source that no longer exists.
    if (wasActive)
    {
        state->activeTrackSource = nullptr;
        state->activeNode = nullptr;
        state->activeTrackList = nullptr;
    }
    if (wasResumed)
    {
        state->resumedTrackSource = nullptr;
        // The list may belong to another source. If A is active and the resumed B is deleted, A's
        // list stays; if nothing is active, the list is dropped along with B.
        if (!wasActive && state->activeTrackSource == nullptr)
            state->activeTrackList = nullptr;
    }
}

// ---- The user's own stations

void LibraryImp::doGetYourRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    auto list = doCreateYourRadioStationsNode(withNewItem);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node, ReferenceCountedObjectPtr<IOVNode>(list));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateYourRadioStationsNode(bool withNewItem)
{
    return doCreateRadioStationsNodeImpl(templateNode(&LibraryData::m_yourRadioStations), withNewItem);
}

// templ must not be null, as its data is read at once. Just the data is taken over: the root is a
// new node, so the template gains no children and repeated calls do not pile up entries.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateRadioStationsNodeImpl(ReferenceCountedObjectPtr<OVNode> templ,
                                                                            bool withNewItem)
{
    auto root = OVNode::New(templ->getOVNodeData());
    // The item for a new station is added before the stations and so comes first: with two
    // stations the root has three children.
    if (withNewItem)
        root->addChild(OVNode::New(
            OVNodeData::New(newRadioStationItemKind, Resources::Translate("New Radio Station..."), "", "", "")));
    std::vector<RadioPtr> stations;
    m_radioRepository.getAll(stations);
    for (const auto& station : stations)
        root->addChild(OVNode::New(station.get()));
    return root;
}

void LibraryImp::doAddRadioStation(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                   RadioPtr radio, bool load, bool activate)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio == nullptr)
        return;
    // A station without playlist entries cannot match a stored one; it is stored as new.
    RadioPtr stored = radio->Playlists().empty() ? nullptr : m_radioRepository.getByPlaylist(radio->Playlists().front().Url());
    // A match by the first playlist's address replaces the passed object with the library's own,
    // so loading and activation below work on the stored station and no duplicate is inserted.
    if (stored != nullptr)
        radio = stored;
    else
        m_radioRepository.Insert(radio);
    auto newNode = OVNode::New(radio.get());
    // A station that was already stored is not announced as added, but it is still loaded and
    // activated if asked. For a new one the list is built after the insert and so can include it.
    if (stored == nullptr)
    {
        auto list = doCreateYourRadioStationsNode(withNewItem);
        m_listeners.queue(&ILibrary::Listener::onLibraryDataAdded, context, node, ReferenceCountedObjectPtr<IOVNode>(list),
                          ReferenceCountedObjectPtr<IOVNode>(newNode));
    }
    if (load)
        doGetTrackSource(context, node, radio.get());
    if (activate)
        doSetActive(newNode, nullptr, -1, true, false, true, false);
}

// Leaves the refresh to the repository and queues no event of its own; a null station is ignored.
void LibraryImp::doUpdateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (radio != nullptr)
        m_radioRepository.refreshStreamEntities(radio);
}

} // namespace oc
