#pragma once

#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include <cstdint>
#include <memory>

namespace oc
{

class CoreView;
class IOVNodeData;
class ITrackView;
class OVTrackSource;

// The header of a browse screen: the browsed node's name, a subtitle the screen fills in, and for a node that
// is a track source the Play, Record, Favorite and More buttons of the track-source page. Message thread only.
class BrowsePanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::Label::Listener,
                    public ITransport::TransportListener,
                    public ILibrary::Listener
{
public:
    BrowsePanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                ReferenceCountedObjectPtr<IOVNodeData> nodeData);
    ~BrowsePanel() override;

    void aboutToClose();
    void setTrackView(ReferenceCountedObjectPtr<ITrackView> view);
    void updateBrowsePanel();
    int getPreferedWidth(int height);
    void updatePlayButton();
    void updateRecordButton();

    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                              ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onTransportStreamingStateChanged() override;
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) override;
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                               ReferenceCountedObjectPtr<IOVNode> resultNode) override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The screen writes the subtitle's text and lays the header out again.
    SecondaryTextLabel& getSubtitle() { return subtitle; }
    juce::Label& getTitle() { return title; }
    const TrackSourceActionHandler* getActionHandler() const { return actionHandler.get(); }

private:
    ITransport* transport() const;
    // The node data as a track source; null when it is none.
    OVTrackSource* trackSource() const;

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVNodeData> nodeData;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    std::unique_ptr<TrackSourceActionHandler> actionHandler;
    bool listensToTransport = false;
    bool listensToLibrary = false;
    DrawableTextButton playButton { "Play Button", DrawableTextButton::defaultStyle };
    DrawableTextButton recordButton { "Record Button", DrawableTextButton::defaultStyle };
    DrawableTextButton favoriteButton { "Favorite Button", DrawableTextButton::defaultStyle };
    DrawableTextButton moreButton { "More Button", DrawableTextButton::defaultStyle };
    PrimaryTitleLabel title { {}, {} };
    SecondaryTextLabel subtitle { {}, {} };
    int32_t recordIconCode = 4;
    bool recordingState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowsePanel)
};

} // namespace oc
