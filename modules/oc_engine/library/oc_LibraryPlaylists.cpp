/*
 * Answers requests for the user's playlists and personal radios, and creates new ones. The public
 * methods post their "do" counterparts, which assert that they run on the library's queue. Adding
 * follows a fixed order: the new source goes into its repository, a list node is built, listeners
 * are told of the list and the new node, and then the content follows. Loading and activation come
 * last and exist just for the variants outside the selection. Results travel back as queued
 * listener calls that carry the caller's context and request node, so that an answer can be
 * matched with its request.
 */
#include "oc_data/general/oc_OVNode.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <utility>

namespace oc
{

// ---- Queued entry points

void LibraryImp::getYourPlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    post("doGetYourPlaylists", &LibraryImp::doGetYourPlaylists, context, node, withNewItem);
}

void LibraryImp::getPersonalRadios(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    post("doGetPersonalRadios", &LibraryImp::doGetPersonalRadios, context, node, withNewItem);
}

void LibraryImp::addPlaylist(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                             const std::string& name, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool load,
                             bool activate)
{
    // refs was taken by value and is this method's own vector, so it can be moved on into the
    // posted call instead of being copied again.
    post("doAddPlaylist", &LibraryImp::doAddPlaylist, context, node, withNewItem, name, std::move(refs), load,
         activate);
}

void LibraryImp::addPlaylistInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& name)
{
    post("doAddPlaylistInSelection", &LibraryImp::doAddPlaylistInSelection, context, node, name);
}

void LibraryImp::addPersonalRadio(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                  const std::string& name, std::vector<ReferenceCountedObjectPtr<Radio>> stations,
                                  bool load, bool activate)
{
    post("doAddPersonalRadio", &LibraryImp::doAddPersonalRadio, context, node, withNewItem, name, std::move(stations),
         load, activate);
}

void LibraryImp::addPersonalRadioInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                             const std::string& name, ReferenceCountedObjectPtr<Radio> station)
{
    post("doAddPersonalRadioInSelection", &LibraryImp::doAddPersonalRadioInSelection, context, node, name, station);
}

// ---- The user's own lists

void LibraryImp::doGetYourPlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // The answer is a tree built for this request; node is passed back untouched, as the request
    // it belongs to.
    const auto list = doCreateYourPlaylistsNode(withNewItem);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node, ReferenceCountedObjectPtr<IOVNode>(list));
}

void LibraryImp::doGetPersonalRadios(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto list = doCreatePersonalRadiosNode(withNewItem);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node, ReferenceCountedObjectPtr<IOVNode>(list));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateYourPlaylistsNode(bool withNewItem)
{
    // The fixed node is picked by a pointer to a member of LibraryData. Playlists and personal
    // radios take the same route and differ in that member and in the Impl method that fills the
    // list.
    return doCreateYourPlaylistNodeImpl(templateNode(&LibraryData::m_yourPlaylists), withNewItem);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreatePersonalRadiosNode(bool withNewItem)
{
    return doCreatePersonalRadioNodeImpl(templateNode(&LibraryData::m_yourPersonalRadios), withNewItem);
}

// ---- New playlists and personal radios

ReferenceCountedObjectPtr<OVPlaylist> LibraryImp::insertNewPlaylist(const std::string& name)
{
    // Name and user-started flag are set before the insert because no update follows it here: a
    // value set later would stay in memory until something else stores the playlist.
    auto playlist = OVPlaylist::New();
    playlist->setName(name);
    playlist->setUserStarted(true);
    m_playlistRepository.insert(playlist);
    return playlist;
}

// The user-started flag has a lasting effect on a personal radio: syncPersonalRadioNode returns
// before merging or reconciling members when it is set, so a server sync leaves the membership of
// one created here alone.
LibraryImp::PersonalRadioPtr LibraryImp::insertNewPersonalRadio(const std::string& name)
{
    auto personalRadio = OVPersonalRadio::New();
    personalRadio->setName(name);
    personalRadio->setUserStarted(true);
    m_personalRadioRepository.insert(personalRadio);
    return personalRadio;
}

// Tells listeners about a source that is already stored. newNode is not attached to list here; the
// two travel side by side, so a listener can refresh the list and still know which entry is new.
void LibraryImp::announceAddedSource(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                                     const ReferenceCountedObjectPtr<OVNode>& list,
                                     const ReferenceCountedObjectPtr<OVNode>& newNode)
{
    m_listeners.queue(&ILibrary::Listener::onLibraryDataAdded, context, node, ReferenceCountedObjectPtr<IOVNode>(list),
                      ReferenceCountedObjectPtr<IOVNode>(newNode));
}

// newNode must hold a track source as its data, as the nodes made by doAddPlaylist and
// doAddPersonalRadio do. The two flags are independent: with load false and activate true, just
// doSetActive runs, and with both false nothing happens.
void LibraryImp::loadAndActivateAddedSource(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                                            const ReferenceCountedObjectPtr<OVNode>& newNode, bool load, bool activate)
{
    const TrackSourcePtr source = dynamic_cast<OVTrackSource*>(newNode->getData().get());
    if (load)
        doGetTrackSource(context, node, source);
    if (activate)
        doSetActive(newNode, nullptr, -1, true, false, true, false);
}

void LibraryImp::doAddPlaylist(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem, std::string name,
                               TrackRefs refs, bool load, bool activate)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto playlist = insertNewPlaylist(name);
    const auto newNode = OVNode::New(playlist.get());
    // Built after the insert, so that the list holds the new playlist.
    announceAddedSource(context, node, doCreateYourPlaylistsNode(withNewItem), newNode);
    // An empty refs is valid and leaves a playlist without tracks. The append is called after the
    // announcement, when listeners have been sent the playlist, and before the load and activation
    // that are to work with its tracks.
    if (!refs.empty())
        doAppendTracksToTrackSource(context, std::move(refs), playlist.get(), false, true);
    loadAndActivateAddedSource(context, node, newNode, load, activate);
}

void LibraryImp::doAddPlaylistInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string name)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto playlist = insertNewPlaylist(name);
    // The insert is a statement of its own, so it is done before either argument is built. The
    // order in which C++ evaluates the arguments does not matter, as neither depends on the other.
    announceAddedSource(context, node, doCreatePlaylistSelectionNode(false), OVNode::New(playlist.get()));
}

void LibraryImp::doAddPersonalRadio(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                    std::string name, std::vector<RadioPtr> stations, bool load, bool activate)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto personalRadio = insertNewPersonalRadio(name);
    const auto newNode = OVNode::New(personalRadio.get());
    announceAddedSource(context, node, doCreatePersonalRadiosNode(withNewItem), newNode);
    // Stations join after the personal radio was announced, so its add event is queued ahead of
    // the feed events. With the stations A, null and B, one onLibraryDataAdded is followed by
    // onLibraryAddFeed for A and for B; the null is skipped.
    for (const auto& station : stations)
        if (station != nullptr)
            doAddFeed(station, personalRadio);
    loadAndActivateAddedSource(context, node, newNode, load, activate);
}

void LibraryImp::doAddPersonalRadioInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string name,
                                               RadioPtr station)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    const auto personalRadio = insertNewPersonalRadio(name);
    announceAddedSource(context, node, doCreatePersonalRadioSelectionNode(true), OVNode::New(personalRadio.get()));
    // The station is optional: with null the new personal radio is stored and announced without
    // members.
    if (station != nullptr)
        doAddFeed(station, personalRadio);
}

} // namespace oc
