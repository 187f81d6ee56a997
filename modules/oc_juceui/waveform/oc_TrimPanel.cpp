/*
 * Takes the audio device over from the main mixer, plays the track on a preview mixer and lets the
 * user move a begin and an end point. The constructor saves and closes the main device before the
 * preview gets its setup, and the destructor undoes this in the opposite order. The overview's
 * markers hold the two positions; the zoomed views and this panel are linked to the same values.
 * OnPrepared supplies the media length, without which both positions read as 0 and Apply stays
 * disabled.
 */
#include "oc_juceui/waveform/oc_TrimPanel.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/waveform/oc_DraggableWaveComponent.h"
#include "oc_juceui/waveform/oc_PositionableWaveComponent.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr int trimWaveformThreadPriority = 1;
constexpr int trimWaveformThreadStopMs = 5000;
constexpr int trimSamplesPerThumbnailSample = 512;
constexpr int trimTileWidth = 1024;
// Given to the end view only; the begin view keeps its default offset.
constexpr double trimEndPreviewOffsetSeconds = -3.0;

void traceDeviceSetupError(const std::string& error, const char* which)
{
    // An empty error text means success, so callers can pass the result of setAudioDeviceSetup
    // straight in.
    if (!error.empty())
        CTracer::Instance()->Write(CTracer::ERROR, "Trim editor: the %s device setup failed: %s", which, error.c_str());
}
} // namespace

// The order of the steps matters: main device saved and closed, preview opened, views built and
// linked, waveform thread started, playback started. ref has been moved from by the time the body
// runs, so the body must use trackRef.
TrimPanel::TrimPanel(CoreView& coreView, ReferenceCountedObjectPtr<ITrackRef> ref)
    : coreView(coreView), trackRef(std::move(ref))
{
    ITransport* transport = coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
    // Read before the main mixer is paused below, so that it records the state the editor was
    // opened in.
    wasPlaying = transport != nullptr && transport->getPlaybackOnPlay() && transport->getCurrentTrackRef() != nullptr;

    mainMixer = coreView.core != nullptr ? coreView.core->getIMixerPtr() : nullptr;
    // Must come before StopDevice: the current device is asked for its active data sources, which
    // needs it to be still there.
    saveMainDevice();
    if (mainMixer != nullptr)
    {
        mainMixer->SetPlay(false);
        mainMixer->StopDevice();
    }

    previewMixer = AudioMixer::New(coreView, *coreView.bufferPool);
    previewMixer->SetVolume(Options::Volume(), false);
    handOverToPreview();

    previewStream = IAudioStream2::New(trackRef, coreView.bufferPool->getPool(), Options::DynamicReplayGainAdjustment(),
                                       Options::ReplayGainPreamp(), 0.0f);
    previewSource = IAudioSource::New(previewStream, nullptr, true);
    // OnPrepared enables and disables a button, which JUCE allows only on the message thread;
    // hence the GUI call queue is passed along with the listener.
    previewStream->addListener(this, &coreView.getGuiCallQueue());

    thumbnail = WaveFormThumbnail::New(trackRef, waveformThread, true, trimSamplesPerThumbnailSample, 0);
    thumbnailImage = std::make_shared<AudioThumbnailImage>(waveformThread, thumbnail, false, false, trimTileWidth);
    thumbnailImage->triggerWaveformRefresh();

    overview = std::make_unique<PositionableWaveComponent>(coreView, previewMixer, previewStream, *thumbnailImage,
                                                           waveformThread);
    addAndMakeVisible(*overview);

    const auto zoom = static_cast<float>(Options::TrimZoomFactor());
    BeginEndMarkerComponent& markers = overview->getMarkers();
    beginView = std::make_unique<DraggableWaveComponent>(coreView, previewMixer, previewStream, *thumbnailImage);
    // The link runs both ways: the zoomed view follows the overview's begin marker, and the marker
    // follows the view's drag value. The end view is wired the same way.
    beginView->setValueToListenTo(markers.getBeginValue());
    beginView->setHorizontalZoom(zoom);
    markers.beginValueToListenTo(beginView->getDragValue());
    // referTo shares the marker's value source, so getBeginValue reads the marker's present
    // position and no copy has to be kept in step.
    beginValue.referTo(markers.getBeginValue());
    addAndMakeVisible(*beginView);

    endView = std::make_unique<DraggableWaveComponent>(coreView, previewMixer, previewStream, *thumbnailImage);
    endView->setValueToListenTo(markers.getEndValue());
    endView->setHorizontalZoom(zoom);
    endView->setPlayPosOffset(trimEndPreviewOffsetSeconds);
    markers.endValueToListenTo(endView->getDragValue());
    endValue.referTo(markers.getEndValue());
    addAndMakeVisible(*endView);
    // Added after referTo, which itself notifies listeners, so linking the values does not call
    // valueChanged while the panel is being built.
    beginValue.addListener(this);
    endValue.addListener(this);

    addAndMakeVisible(zoomSlider);
    zoomSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    zoomSlider.setRange(0.5, 1.25, 0.0);
    // Without a notification, and before the listener is added, so that loading the stored factor
    // does not write it back to the options.
    zoomSlider.setValue(Options::TrimZoomFactor(), juce::dontSendNotification);
    zoomSlider.addListener(this);

    applyButton.label.setText(Resources::JuceTranslate("Apply"), juce::dontSendNotification);
    applyButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    cancelButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    for (OVTextButton* button : { &applyButton, &cancelButton })
    {
        button->addListener(this);
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }

    // The temporary string behind c_str() lives until the end of this whole statement, by which
    // time the juce::String has its own copy. Without a track the title is empty.
    titleLabel.setText(juce::String::fromUTF8(trackRef != nullptr
                                                  ? trackRef->getColumnString(TrackRefColumn::titleAndArtist).c_str()
                                                  : ""),
                       juce::dontSendNotification);
    zoomLabel.setText(Resources::JuceTranslate("Zoom"), juce::dontSendNotification);
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(zoomLabel);
    applyStyling();
    // As long as no length has been reported, this leaves Apply disabled.
    updateApplyButton();

    // Started after the thumbnail, its image and all three views exist, so its work does not begin
    // on a half-built panel.
    waveformThread.startThread(trimWaveformThreadPriority);

    previewMixer->SetCurrentSource(previewSource, 0.5f, 0.5f, true);
    previewMixer->SetPlay(true);

    leaveCommandChain();
}

TrimPanel::~TrimPanel()
{
    // The flag is set first and the thread then woken, so that a waiting thread sees the flag at
    // once and the timed stop below need not run to its limit.
    waveformThread.signalThreadShouldExit();
    waveformThread.notify();
    waveformThread.stopThread(trimWaveformThreadStopMs);

    // Listeners go before the views and values they depend on, so no callback arrives once those
    // are gone.
    previewStream->removeListener(this);
    beginValue.removeListener(this);
    endValue.removeListener(this);
    // Each leaves the waveform thread first, waiting for a slice of its own still running.
    overview = nullptr;
    beginView = nullptr;
    endView = nullptr;
    thumbnailImage = nullptr;
    // Closed before the main device opens again: an exclusive device takes only one of the two mixers.
    previewMixer->SetPlay(false);
    // The wait lets the mixer's manager thread finish closing the device before the last reference
    // held here is dropped.
    previewMixer->StopDevice();
    previewMixer->waitForManagerThread();
    previewMixer = nullptr;

    restoreCommandChain();
    // Comes before the transport resumes, so that playback starts on the restored device and not
    // on whichever one happens to be open.
    restoreMainDevice();
    if (wasPlaying && coreView.core != nullptr)
        if (ITransport* transport = coreView.core->getTransport())
            transport->setPlay(true, true);

    previewSource = nullptr;
    previewStream = nullptr;
    thumbnail = nullptr;
    trackRef = nullptr;
}

// Without a main mixer or a device manager nothing is marked as saved, and the preview and the
// restore then both leave the device setup alone.
void TrimPanel::saveMainDevice()
{
    AudioDeviceManager* manager = mainMixer != nullptr ? mainMixer->getDeviceManager() : nullptr;
    if (manager == nullptr)
        return;
    // Set even when no device is open: the setup is then still restored, but with no data sources
    // to select.
    mainDeviceSaved = true;
    manager->getAudioDeviceSetup(savedDeviceSetup);
    AudioIODevice* device = manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;
    // Only the sources in use: restoring every source the device has would not give back the one chosen.
    Array<uint32_t> ids;
    std::vector<std::string> names;
    device->getDataSourceIDs(false, ids, names);
    for (const uint32_t id : ids)
        if (device->isDataSourceActive(id))
            savedOutputDataSources.add(id);
}

// The saved setup goes to the preview only once the main device has closed and the preview's own start,
// which opens the default device, is over.
void TrimPanel::handOverToPreview()
{
    if (mainMixer != nullptr)
        mainMixer->waitForManagerThread();
    previewMixer->waitForManagerThread();
    // With nothing saved, the preview stays on the default device it opened by itself.
    if (!mainDeviceSaved)
        return;
    if (AudioDeviceManager* manager = previewMixer->getDeviceManager())
        traceDeviceSetupError(manager->setAudioDeviceSetup(savedDeviceSetup, true), "preview");
}

void TrimPanel::restoreMainDevice()
{
    AudioDeviceManager* manager = mainMixer != nullptr && mainDeviceSaved ? mainMixer->getDeviceManager() : nullptr;
    if (manager == nullptr)
        return;
    traceDeviceSetupError(manager->setAudioDeviceSetup(savedDeviceSetup, true), "main");
    // Sources are selected after the setup is applied, because they belong to the device which
    // that opens. If none were saved, the device keeps its own choice.
    if (AudioIODevice* device = manager->getCurrentAudioDevice(); device != nullptr && !savedOutputDataSources.isEmpty())
        device->selectDataSourcesForOutput(savedOutputDataSources);
}

// The transport's keyboard commands must not reach the transport bar while the editor is open.
void TrimPanel::leaveCommandChain()
{
    if (coreView.commandManager == nullptr)
        return;
    savedCommandTarget = coreView.commandManager->getFirstCommandTarget(ShellCommands::playPause);
    // JUCE's SafePointer works only for components, so the target is cast across to find out
    // whether its deletion can be noticed.
    if (auto* component = dynamic_cast<juce::Component*>(savedCommandTarget))
    {
        savedTargetIsComponent = true;
        savedCommandComponent = component;
    }
    // With no first target set, JUCE looks for one itself, starting from the focused component.
    coreView.commandManager->setFirstCommandTarget(nullptr);
}

void TrimPanel::restoreCommandChain()
{
    if (coreView.commandManager == nullptr)
        return;
    juce::ApplicationCommandTarget* target = savedCommandTarget;
    // A null SafePointer means the component was deleted meanwhile and the raw pointer dangles, so
    // the target is cleared. A target that is no component goes back unchecked and must have
    // outlived the editor.
    if (savedTargetIsComponent && savedCommandComponent == nullptr)
        target = nullptr;
    coreView.commandManager->setFirstCommandTarget(target);
}

// With a length of 1000, a value of 1200 gives 1000 and -5 gives 0; with a length of 0 every value
// gives 0.
int64_t TrimPanel::clampedToMedia(const juce::Value& value) const
{
    // juce::Value converts to juce::int64, which need not be the same type as int64_t on every
    // platform, hence the two casts.
    const auto sample = static_cast<int64_t>(static_cast<juce::int64>(value.getValue()));
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp<int64_t>(sample, 0, std::max<int64_t>(lengthInFrames, 0));
}

int64_t TrimPanel::getBeginValue() const
{
    return clampedToMedia(beginValue);
}

int64_t TrimPanel::getEndValue() const
{
    return clampedToMedia(endValue);
}

bool TrimPanel::canApply() const
{
    // Compares the clamped positions: with a length of 1000, marks at 1500 and 2000 both become
    // 1000, so there is nothing to apply.
    return lengthInFrames > 0 && getBeginValue() < getEndValue();
}

void TrimPanel::updateApplyButton()
{
    applyButton.setEnabled(canApply());
}

void TrimPanel::buttonClicked(juce::Button* button)
{
    // canApply is asked again here, so the result 1 does not rest on the button's enabled state
    // alone.
    if (button == &cancelButton)
        exitModalState(0);
    else if (button == &applyButton && canApply())
        exitModalState(1);
}

void TrimPanel::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &zoomSlider)
        return;
    const auto zoom = static_cast<float>(zoomSlider.getValue());
    // Both views get the same factor, so the begin and end stay comparable, and each change is
    // stored for the next time the editor opens.
    beginView->setHorizontalZoom(zoom);
    endView->setHorizontalZoom(zoom);
    Options::TrimZoomFactor(zoom);
}

void TrimPanel::valueChanged(juce::Value&)
{
    // Either value can make the range valid or empty, so it does not matter which one changed.
    updateApplyButton();
}

void TrimPanel::OnPrepared(IAudioStream2*, int64_t, int64_t, int64_t length, long rate)
{
    // A length without a positive rate counts as unknown: 0 is stored, which disables Apply and
    // makes both positions read as 0.
    lengthInFrames = length > 0 && rate > 0 ? length : 0;
    updateApplyButton();
}

// For a width of 800 and a title height of 20, the overview spans y 52 to 152, the zoomed views
// start at y 168 and cover x 0 to 392 and 408 to 800, and the slider sits at x 300, y 306.
void TrimPanel::resized()
{
    const int width = getWidth();
    const int f = juce::roundToInt(titleLabel.getFont().getHeight());
    titleLabel.setBounds(0, 16, width, f);
    overview->setBounds(0, f + 32, width, 100);
    beginView->setBounds(0, f + 148, width / 2 - 8, 100);
    endView->setBounds(width / 2 + 8, f + 148, width / 2 - 8, 100);
    zoomLabel.setBounds(0, f + 264, width, 22);
    zoomSlider.setBounds((width - 200) / 2, f + 264 + zoomLabel.getHeight(), 200, 22);
    // Centres the two buttons as a pair with 32 px between them: widths of 100 and 120 in 800 give
    // x = 274, with Cancel at 406.
    const int x = (width - applyButton.getWidth() - cancelButton.getWidth() - 32) / 2;
    const int y = getHeight() - applyButton.getHeight() - 16;
    applyButton.setTopLeftPosition(x, y);
    cancelButton.setTopLeftPosition(applyButton.getRight() + 32, y);
}

void TrimPanel::paint(juce::Graphics& g)
{
    g.fillAll(OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
    g.setColour(OVLookAndFeelBase::of(*this).getDialogStrokeColour());
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void TrimPanel::lookAndFeelChanged()
{
    applyStyling();
    // New fonts can change the title height and the button sizes, which the layout is computed
    // from.
    resized();
}

void TrimPanel::applyStyling()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    for (OVTextButton* button : { &applyButton, &cancelButton })
    {
        theme.prepareSecondaryTextButton(*button, theme.getRegularTextFont());
        // Done after the theme has set the font, as the fitted size depends on it; resized() only
        // positions the buttons and relies on this size.
        button->sizeToFitContent();
    }
    theme.prepareDialogHeaderLabel(titleLabel);
    titleLabel.setJustificationType(juce::Justification::centred);
    zoomLabel.setFont(theme.getRegularTextFont());
    zoomLabel.setColour(juce::Label::textColourId, theme.getThemeColour(ThemeColour::lightPrimaryText));
    zoomLabel.setMinimumHorizontalScale(1.0f);
    zoomLabel.setBorderSize(juce::BorderSize<int>(0));
    zoomLabel.setJustificationType(juce::Justification::centred);
}

std::unique_ptr<ShellScreens::TrimContent> ShellScreens::createTrimPanel(CoreView& coreView,
                                                                          ReferenceCountedObjectPtr<ITrackRef> ref)
{
    return std::make_unique<TrimPanel>(coreView, std::move(ref));
}

} // namespace oc
