#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/recording/oc_RecordingListBox.h"

#include <vector>

namespace oc
{

class CoreView;

// The Recording page: every station and personal radio marked for recording, with what each one receives
// and its streaming state. It follows the stream manager, the transport and the library through their
// listeners on the GUI call queue; the table reads its rows, snapshot and play state from here.
class RecordingPanel : public ListeningComponent,
                       public IStreamManager::Listener,
                       public ILibrary::Listener,
                       public ITransport::TransportListener,
                       public juce::Button::Listener
{
public:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    RecordingPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library);
    ~RecordingPanel() override;

    void aboutToClose() override;
    void buttonClicked(juce::Button*) override {}
    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override;
    void onLibraryRecordingTrackSourcesChanged() override;
    void onLibraryGetRecordingTrackSourcesFinished(void* context, std::vector<SourcePtr> sources) override;
    void onTransportCurrentTrackSourceChanged(SourcePtr source, ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onTransportPlayChanged(bool playing) override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void lookAndFeelChanged() override;

    CoreView& getCoreView() { return coreView; }
    const std::vector<SourcePtr>& getRecordingSources() const { return recordingSources; }
    const IStreamManager::StreamManagerState& getStreamManagerState() const { return streamManagerState; }
    const SourcePtr& getCurrentTrackSource() const { return currentTrackSource; }
    bool getIsPlaying() const { return playing; }
    RecordingListBox& getListBox() { return listBox; }
    PrimaryTitleLabel& getTitle() { return title; }

private:
    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    bool listening = false;
    ReferenceCountedObjectPtr<IStreamManager> streamManager;
    ReferenceCountedObjectPtr<ITransport> transport;
    IStreamManager::StreamManagerState streamManagerState;
    std::vector<SourcePtr> recordingSources;
    SourcePtr currentTrackSource;
    bool playing = false;
    PrimaryTitleLabel title { {}, {} };
    RecordingListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RecordingPanel)
};

} // namespace oc
