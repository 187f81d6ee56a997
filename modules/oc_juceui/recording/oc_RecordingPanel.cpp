/*
 * Gathers the state that the recording table shows and refreshes the table when a part of it
 * changes. The listener callbacks store what they receive and then call listBox.refresh(), and the
 * table reads that state back through the panel's getters. The list of sources takes a round trip:
 * the panel asks the library and the answer comes in through a callback of its own. Listening
 * starts in the constructor and ends in aboutToClose(), which the destructor calls as well.
 */
#include "oc_juceui/recording/oc_RecordingPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

RecordingPanel::RecordingPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib)
    : coreView(view), library(std::move(lib)), listBox(*this)
{
    setInterceptsMouseClicks(false, true);
    title.setText(Resources::JuceTranslate("Recording"), juce::dontSendNotification);
    addAndMakeVisible(title);
    addAndMakeVisible(listBox);

    IOVCore* core = coreView.core.get();
    if (core != nullptr)
    {
        streamManager = core->getIStreamManagerPtr();
        transport = core->getTransportPtr();
    }
    // Set even when some of the three objects are missing, since aboutToClose() tests each of them
    // again before removing the panel from it.
    listening = true;
    if (streamManager != nullptr)
        streamManager->addListener(this, coreView);
    if (transport != nullptr)
        transport->addTransportListener(this, coreView);
    if (library != nullptr)
    {
        library->addListener(this, coreView);
        library->getRecordingTrackSources(this);
    }
}

RecordingPanel::~RecordingPanel()
{
    aboutToClose();
}

void RecordingPanel::aboutToClose()
{
    // An explicit close followed by the destructor unregisters only once, because the second call
    // returns here.
    if (!listening)
        return;
    if (streamManager != nullptr)
        streamManager->removeListener(this);
    if (transport != nullptr)
        transport->removeTransportListener(this);
    if (library != nullptr)
        library->removeListener(this);
    coreView.flush();
    listening = false;
}

void RecordingPanel::onStreamManagerStateChanged(IStreamManager::StreamManagerState state)
{
    streamManagerState = std::move(state);
    listBox.refresh();
}

void RecordingPanel::onLibraryRecordingTrackSourcesChanged()
{
    if (library != nullptr)
        library->getRecordingTrackSources(this);
}

void RecordingPanel::onLibraryGetRecordingTrackSourcesFinished(void* context, std::vector<SourcePtr> sources)
{
    // The context is the pointer passed along with the request, so an answer to somebody else's
    // request is dropped.
    if (context != this)
        return;
    recordingSources = std::move(sources);
    listBox.refresh();
}

void RecordingPanel::onTransportCurrentTrackSourceChanged(SourcePtr source, ReferenceCountedObjectPtr<ITrackRef>)
{
    currentTrackSource = std::move(source);
    listBox.refresh();
}

void RecordingPanel::onTransportPlayChanged(bool isPlaying)
{
    playing = isPlaying;
    listBox.refresh();
}

void RecordingPanel::resized()
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    // In a panel narrower than 10 pixels this goes negative, so the width is clamped to 0 below.
    const int titleWidth = juce::jmin(lookAndFeel.getWidthToFitText(title), getWidth() - 10);
    const int titleHeight = static_cast<int>(std::ceil(title.getFont().getHeight()));
    title.setBounds(10, 15, juce::jmax(0, titleWidth), titleHeight);
    listBox.setBounds(10, title.getBottom() + 10, juce::jmax(0, getWidth() - 30),
                      juce::jmax(0, getHeight() - title.getBottom() - 10));
}

void RecordingPanel::lookAndFeelChanged()
{
    repaint();
}

} // namespace oc
