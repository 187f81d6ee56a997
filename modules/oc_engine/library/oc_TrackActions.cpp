/*
 * Builds the menu for a set of selected track references as a tree of nodes. The references are
 * first condensed into one Selection value, and the functions that append nodes work from that
 * summary instead of the references. Playback and editing entries are left out when a selected
 * media is live, while the shop and delete entries end every menu. Entries that do not apply are
 * either disabled or omitted, depending on the entry.
 */
#include "oc_engine/library/oc_TrackActions.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <string>

namespace oc
{

namespace
{

// What the menu depends on, read once at the start.
struct Selection
{
    std::string title;
    // Taken from the first reference only; build() checks that it exists before the selection is
    // read, and addPlaybackAndEditActions() dereferences it without a check.
    ReferenceCountedObjectPtr<OVTrackSource> owner;
    size_t count = 0;
    bool anyFinished = false;
    // The "all" flags start true because the loop ands into them, the "any" flags start false
    // because it ors.
    bool allFinished = true;
    bool anyLive = false;
    bool allPinned = true;
    bool firstHasShopUrl = false;
};

// Null if the reference, its list or the list's owner is missing, so a caller needs a single
// check.
ReferenceCountedObjectPtr<OVTrackSource> ownerOf(const TrackActions::RefPtr& ref)
{
    const auto list = ref != nullptr ? ref->getITrackList() : nullptr;
    return list != nullptr ? list->getOwner() : nullptr;
}

// The reference must not be null; a missing track just counts as having no URL.
bool hasShopUrl(const TrackActions::RefPtr& ref)
{
    const auto track = ref->getITrack();
    return track != nullptr && !track->getShopUrl().empty();
}

// Needs at least one reference and a non-null first one. Later null references are tolerated and
// count as neither finished nor pinned. With one finished, pinned track and one unpinned track
// still being written, anyFinished is true but allFinished and allPinned are false: "Delete" is
// enabled, "Export" is disabled and the pin entry reads "Pin".
Selection readSelection(const std::vector<TrackActions::RefPtr>& refs)
{
    Selection selection;
    selection.count = refs.size();
    for (const auto& ref : refs)
    {
        const auto media = ref != nullptr ? ref->getITrackMedia() : nullptr;
        const bool finished = media != nullptr && media->getWritingHasFinished();
        selection.anyFinished = selection.anyFinished || finished;
        selection.allFinished = selection.allFinished && finished;
        selection.anyLive = selection.anyLive || (media != nullptr && media->getIsLiveStreaming());
        selection.allPinned = selection.allPinned && ref != nullptr && ref->getPinned();
    }
    const TrackActions::RefPtr& first = refs.front();
    selection.owner = ownerOf(first);
    selection.title = refs.size() > 1 ? Resources::Translate("Multiple Tracks")
                                      : first->getColumnString(TrackRefColumn::titleAndArtist);
    selection.firstHasShopUrl = hasShopUrl(first);
    return selection;
}

void addSeparator(OVNode& root)
{
    root.addChild(OVNode::New(OVNodeData::New(NodeKind::separator, "", "", "", "")));
}

void addAction(OVNode& root, int32_t kind, const std::string& name, bool enabled = true, const std::string& icon = "")
{
    auto data = OVNodeData::New(kind, name, icon, "", "");
    data->setIsDisabled(!enabled);
    root.addChild(OVNode::New(data));
}

// String literals choose this overload and are translated. A name that is already translated or
// composed must be passed as std::string, or it would be looked up a second time.
void addAction(OVNode& root, int32_t kind, const char* nameKey, bool enabled = true)
{
    addAction(root, kind, Resources::Translate(nameKey), enabled);
}

void addPlaybackAndEditActions(OVNode& root, const Selection& selection, bool allTracksPlaying)
{
    const bool ownerIsAllTracks = selection.owner->isAllTracks();
    if (!allTracksPlaying)
    {
        addSeparator(root);
        addAction(root, NodeKind::trackPlayNext, "Play next");
        addAction(root, NodeKind::trackAppendToNowPlaying, "Append to now playing");
    }
    addSeparator(root);
    // The all-tracks source gets no entries for pinning or for removal from a playlist.
    if (!ownerIsAllTracks)
        addAction(root, NodeKind::trackPin, selection.allPinned ? "Unpin" : "Pin");
    addAction(root, NodeKind::addToPlaylist, "Append to playlist...");
    if (!ownerIsAllTracks)
        addAction(root, NodeKind::trackRemoveFromPlaylist, "Remove from playlist", selection.anyFinished);
    addSeparator(root);
    addAction(root, NodeKind::trackEditInfos, "Edit Track Infos");
    // Trimming takes exactly one track, and its media must be finished.
    addAction(root, NodeKind::trackTrim, "Trim", selection.count == 1 && selection.allFinished);
    // A file still being written is not exported: every media must have finished.
    if (selection.allFinished)
        addAction(root, NodeKind::trackExport, "Export");
    else
        addAction(root, NodeKind::trackExport, "Export (still streaming)", false);
}

// The suffix tells why the shop entry is disabled: three tracks give "(Multiple Tracks)" whatever
// their URLs, one track without a URL gives "(Not Found)".
void addShopAndDelete(OVNode& root, size_t count, bool hasShopUrl, bool anyFinished)
{
    std::string name = Resources::Translate("Listen on Apple Music");
    if (count > 1)
        name += " (" + Resources::Translate("Multiple Tracks") + ")";
    else if (!hasShopUrl)
        name += " (" + Resources::Translate("Not Found") + ")";
    addSeparator(root);
    addAction(root, NodeKind::trackListenOnAppleMusic, name, count == 1 && hasShopUrl, "Shop.png");
    addSeparator(root);
    addAction(root, NodeKind::trackDelete, "Delete", anyFinished);
}

ReferenceCountedObjectPtr<OVNode> rootNamed(const std::string& name)
{
    return OVNode::New(OVNodeData::New(NodeKind::plain, name, "", "", ""));
}

} // namespace

ReferenceCountedObjectPtr<OVNode> TrackActions::build(const std::vector<RefPtr>& refs,
                                                      const ReferenceCountedObjectPtr<OVTrackSource>& playingSource)
{
    if (refs.empty() || ownerOf(refs.front()) == nullptr)
    {
        auto root = rootNamed("");
        // A count of 1 without a URL selects the "(Not Found)" wording, whatever the real size of
        // the selection.
        addShopAndDelete(*root, 1, false, false);
        return root;
    }
    const Selection selection = readSelection(refs);
    auto root = rootNamed(selection.title);
    if (!selection.anyLive)
        addPlaybackAndEditActions(*root, selection, playingSource != nullptr && playingSource->isAllTracks());
    addShopAndDelete(*root, selection.count, selection.firstHasShopUrl, selection.anyFinished);
    return root;
}

ReferenceCountedObjectPtr<IOVNode> LibraryImp::getTrackActions(std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                               ReferenceCountedObjectPtr<OVTrackSource> playingSource)
{
    return TrackActions::build(refs, playingSource);
}

} // namespace oc
