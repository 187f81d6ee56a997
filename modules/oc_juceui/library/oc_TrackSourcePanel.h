#pragma once

#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace oc
{

class CoreView;
class OVTrackSource;
class TrackList;

// The page of one opened station, personal radio or playlist: its logo, its name as title, the Play, Record,
// Favorite and More buttons and its track table. The pages of each kind derive from it and call updatePanel
// once after construction. Message thread only.
class TrackSourcePanel : public ListeningComponent,
                         public juce::Button::Listener,
                         public juce::Label::Listener,
                         public ITransport::TransportListener,
                         public ILibrary::Listener
{
public:
    TrackSourcePanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                     ReferenceCountedObjectPtr<TrackList> trackList);
    ~TrackSourcePanel() override;

    void aboutToClose() override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                              ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onTransportStreamingStateChanged() override;
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) override;
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                               ReferenceCountedObjectPtr<IOVNode> resultNode) override;
    virtual void updatePanel(bool force);
    // With force the images are drawn again even when the recording state is unchanged, so that a theme
    // change shows the new colours.
    virtual void updateRecordButton(bool force);

    void lookAndFeelChanged() override;
    void resized() override;

    const TrackSourceActionHandler& getActionHandler() const { return actionHandler; }
    ShellScreens::TrackTableContent* getTrackTable() const { return trackTable.get(); }

protected:
    // The logo from the address, else the placeholder drawn in the theme's placeholder colour; force draws it
    // again for the same address, as a theme change needs.
    void setArtwork(const std::string& url, const File& cacheFile, OVIcons::IconFunction placeholder, bool force);

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<OVTrackSource> source;
    std::unique_ptr<ShellScreens::TrackTableContent> trackTable;
    TrackSourceActionHandler actionHandler;
    bool listensToTransport = false;
    bool listensToLibrary = false;
    HttpImageComponent logo;
    DrawableTextButton playButton { "Play Button", DrawableTextButton::defaultStyle };
    DrawableTextButton recordButton { "Record Button", DrawableTextButton::defaultStyle };
    DrawableTextButton favoriteButton { "Favorite Button", DrawableTextButton::defaultStyle };
    DrawableTextButton moreButton { "More Button", DrawableTextButton::defaultStyle };
    PrimaryTitleLabel title { {}, {} };
    // 4 and 2 match no real state, so that the first update draws every button.
    int32_t recordIconCode = 4;
    int32_t playState = 2;
    int32_t notFavoriteState = 2;
    bool recordingState = false;

private:
    void styleButtons();
    ITransport* transport() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackSourcePanel)
};

} // namespace oc
