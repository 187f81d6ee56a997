#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_engine/library/oc_IOVListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace oc
{

class CoreView;
class DrawableTextButton;
class HttpImageComponent;
class ITransport;
class LabelButton;
class OVLookAndFeelBase;
class OVTrackSource;

// What the station, personal-radio and playlist rows and cells of a browse result share: their record
// menus, the styling of their texts and buttons, and the state checks against the transport.
// Message thread only.
struct BrowseSourceActions
{
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    // Items of a station's record menu.
    enum StationRecordItem
    {
        stationRecordAndSplit = 1,
        stationRecordContinuously = 2,
        stationRecordAndSplitInBackground = 3,
        stationRecordContinuouslyInBackground = 4,
        stationStopRecording = 5,
    };
    // Items of a personal radio's record menu: split only.
    enum PersonalRadioRecordItem
    {
        personalRadioRecordAndSplit = 1,
        personalRadioRecordAndSplitInBackground = 2,
        personalRadioStopRecording = 3,
    };

    static SourcePtr sourceOf(const IOVListView::Entry& entry);
    static ITransport* transportOf(CoreView& coreView);
    static bool isCurrent(ITransport* transport, const SourcePtr& source);
    static bool isPlaying(ITransport* transport, const SourcePtr& source);

    // The record menu of a station or personal radio from the transport's flags now; empty for other sources.
    static juce::PopupMenu createRecordMenu(ITransport* transport, const SourcePtr& source);
    // The track-source page's record item for an item of that menu; 0 for none.
    static int pageRecordItem(const OVTrackSource& source, int item);
    // Items that make the source the current one (and so end in a track-source activation).
    static bool startsInForeground(const OVTrackSource& source, int item);
    // Shows the menu modally at the component; 0 when it was dismissed.
    static int showMenuAt(juce::PopupMenu menu, juce::Component& target);

    // The source's name in the tertiary header style, clickable, without keyboard focus.
    static void styleName(OVLookAndFeelBase& lookAndFeel, LabelButton& name);
    // One button of a row's strip: secondary text style in the small font, centred, without keyboard focus.
    static void styleStripButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& button);
    static void setAllImages(DrawableTextButton& button, const juce::Drawable* image);
    // The row's record button: split or continuous icon, in the recording colours while recording.
    static void drawRecordButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& record, bool recording, bool split);
    // The buttons fitted to their content, side by side from (x, y).
    static void layOutStrip(int x, int y, std::initializer_list<DrawableTextButton*> buttons);
    // The line under a row: 20 in from both sides, 20 above the bottom without logos, 40 with them.
    static void paintRowLine(juce::Graphics& g, OVLookAndFeelBase& lookAndFeel, int width, int height, bool logoShown);

    // The picture of an address, or the placeholder at once when there is none: a placeholder made on the
    // download pool would repaint a component off the message thread.
    static void showLogo(HttpImageComponent& logo, const std::string& url, const File& path,
                         std::function<juce::Drawable*()> placeholderMaker, std::string& shownUrl);
    // The placeholder makers in the theme's colours now. The themes' placeholder fill and stroke are one colour,
    // so the fill is a shade off the background.
    static std::function<juce::Drawable*()> stationPlaceholder(OVLookAndFeelBase& lookAndFeel);
    static std::function<juce::Drawable*()> stationListPlaceholder(OVLookAndFeelBase& lookAndFeel);
    static std::function<juce::Drawable*()> playlistPlaceholder(OVLookAndFeelBase& lookAndFeel);
};

} // namespace oc
