#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;
class IOVNode;
class ITrackView;
class OVLookAndFeelBase;
class OVTrackSource;

// What the Play, Record, Favorite and More buttons of a track-source page or header do for one source.
// The menus and confirmations run modally inside the click; the clicked button belongs to the handler's
// owner, so once a modal run has ended the handler goes on only while that button still exists.
// Message thread only.
class TrackSourceActionHandler
{
public:
    // Item ids of the record-mode menus.
    enum RecordItem
    {
        recordAndSplit = 1,
        recordContinuously = 2,
        recordAndSplitInBackground = 3,
        recordContinuouslyInBackground = 4,
        stopRecording = 5,
    };
    // Item ids of the More menu.
    enum MoreItem
    {
        addStationToPersonalRadio = 1,
        addStationsToPersonalRadio = 2,
        showRemoveStations = 3,
        exportAllTracks = 4,
        editRadioStation = 5,
        renameSource = 6,
        deleteSource = 7,
    };

    TrackSourceActionHandler(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source);

    void handlePlay(juce::Button* button);
    void handleRecord(juce::Button* button);
    void handleFavorite(juce::Button* button);
    // True when the caller should take the keyboard focus back. A null track view exports nothing.
    bool handleMore(OVLookAndFeelBase& lookAndFeel, juce::Button* button, ITrackView* trackView);

    void showAddFeedsDialog(juce::Button* button);
    void showFeedsDialog(juce::Button* button);
    void showAddToPersonalRadioDialog(juce::Button* button, ReferenceCountedObjectPtr<IOVNode> node);

    // The menus as the clicks show them, from the transport's state now; the record menu of a playlist
    // is empty. The ids are those above; a personal radio's record items are 1, 3 and 5.
    juce::PopupMenu createRecordMenu() const;
    juce::PopupMenu createMoreMenu() const;
    void performRecordItem(int item);
    // True when the caller should take the keyboard focus back.
    bool performMoreItem(int item, OVLookAndFeelBase& lookAndFeel, juce::Button* button, ITrackView* trackView);

    // The delete confirmation's message for a source of the kind; empty for kinds other than the three.
    static juce::String deleteMessageFor(int32_t kind);

    const ReferenceCountedObjectPtr<OVTrackSource>& getSource() const { return source; }

private:
    // False when the owner went during the dialog.
    bool rename(juce::Button* button);
    void confirmDelete(juce::Button* button);
    void askForPersonalRadioSelection();

    CoreView& coreView;
    ReferenceCountedObjectPtr<OVTrackSource> source;
};

} // namespace oc
