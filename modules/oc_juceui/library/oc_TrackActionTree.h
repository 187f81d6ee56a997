#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/library/oc_NavigationTree.h"

#include <vector>

namespace oc
{

// A page of the track-action call-out: the actions (or the playlists) for the references. It carries the
// chosen action out through the library, the transport, the engine root and the dialogs, then closes the
// call-out; "Append to playlist..." and "New Playlist..." slide in a page instead.
class TrackActionTree : public NavigationTree
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    TrackActionTree(CoreView& coreView, const Refs& refs);

    juce::TreeViewItem* createEntry(int index) override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;

    void appendToTrackSource(NodePtr node);
    void showTrimDialog();
    void showEditInfosDialog();
    void showShop();

    const Refs& getTrackRefs() const { return refs; }

    // Ends the nearest enclosing call-out box with 0; the box then deletes the panel with its pages.
    static void closeCallOut(juce::Component& inside);

private:
    void pushCreatePlaylistPanel();
    void playNext();
    void appendToNowPlaying();
    void togglePin();
    void removeFromPlaylist();
    void deleteFromLibrary();
    void exportTracks(const NodePtr& node);
    Refs finishedRefs() const;

    Refs refs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackActionTree)
};

} // namespace oc
