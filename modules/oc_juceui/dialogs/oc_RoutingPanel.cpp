/*
 * Lists the outputs of the mixer's current device type and lets the user pick one and set its
 * gain. refreshUI fills outputs from the device manager, then has the list ask
 * refreshComponentForRow for a component per row. A toggle click runs from buttonClicked through
 * switchTo back to refreshUI, so a refused change disappears from the rows again. Row numbers
 * stored on the controls lead from a click to its entry in outputs. The devices are read and
 * changed under the manager's audio setup lock.
 */
#include "oc_juceui/dialogs/oc_RoutingPanel.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/dialogs/oc_RoutingPanelEntry.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <memory>
#include <mutex>

namespace oc
{

namespace
{

const juce::Identifier routingRowProperty("rowNumber");

// Gives -1 for a control that has no row number; the click and slider handlers turn that down
// before they index outputs or touch a device.
int routingRowOf(const juce::Component& control)
{
    return control.getProperties().getWithDefault(routingRowProperty, -1);
}

// An exact, case-sensitive match. A device of another transport gets no row, unless it is
// "Builtin" or named "DisplayPort", which buildOutputs tests first.
bool isListedTransport(const std::string& transport)
{
    return transport == "Bluetooth" || transport == "USB" || transport == "Firewire" || transport == "DisplayPort" ||
           transport == "To be defined";
}

} // namespace

RoutingPanel::RoutingPanel(CoreView& view) : coreView(view)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A row of 30 holds controls 22 high with 4 above and 4 below, as RoutingPanelEntry::resized
    // places them.
    list.setRowHeight(30);
    list.setModel(this);
    addAndMakeVisible(list);
    refreshUI();
}

RoutingPanel::~RoutingPanel()
{
    // outputs is declared after list and so destroyed before it; the list has to let go of this
    // model while the rows still exist.
    list.setModel(nullptr);
}

// Null without a core, a mixer or a manager. The callers test for it, and buildOutputs then leaves
// the list empty.
AudioDeviceManager* RoutingPanel::getDeviceManager() const
{
    IAudioMixer* mixer = coreView.core != nullptr ? coreView.core->getIMixer() : nullptr;
    return mixer != nullptr ? mixer->getDeviceManager() : nullptr;
}

void RoutingPanel::refreshUI()
{
    OC_ASSERT_MESSAGE_THREAD();
    buildOutputs();
    list.updateContent();
    list.repaint();
}

// A row is on only for the device whose listed name is the one in use: with two built-in outputs (an onboard
// codec and a graphics card's audio) only the one that plays is on, so the other can be chosen.
void RoutingPanel::buildOutputs()
{
    outputs.clear();
    AudioDeviceManager* manager = getDeviceManager();
    if (manager == nullptr)
        return;
    // Held to the end of the function, so that no other holder of this lock replaces the current
    // device while its name and gain are read.
    std::lock_guard<RecursiveMutex> guard(manager->getAudioSetupLock());
    AudioIODeviceType* type = manager->getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    AudioIODevice* current = manager->getCurrentAudioDevice();
    const std::string currentName = current != nullptr ? current->getName() : std::string();
    for (const std::string& listedName : type->getDeviceNames(false))
    {
        // Made only to be asked for its transport and names, and freed at the end of each pass; it
        // is not the device that plays.
        std::unique_ptr<AudioIODevice> device(type->createDevice(listedName, ""));
        if (device == nullptr)
            continue;
        Output output;
        output.deviceName = listedName;
        output.transportTypeName = device->getTransportTypeName();
        if (output.transportTypeName == "Builtin")
            output.name = Resources::Translate("Computer");
        else if (device->getName() == "DisplayPort")
        {
            // The row shows the first data source's name, or the listed name if there is none.
            // deviceName keeps the listed name, which switchTo needs.
            Array<uint32_t> ids;
            std::vector<std::string> names;
            device->getDataSourceIDs(false, ids, names);
            output.name = names.empty() ? listedName : names.front();
        }
        else if (isListedTransport(output.transportTypeName))
            output.name = listedName;
        else
            continue;
        output.selected = current != nullptr && currentName == listedName;
        if (output.selected)
            output.volume = current->getGain();
        outputs.push_back(std::move(output));
    }
}

void RoutingPanel::resized()
{
    list.setBounds(getLocalBounds());
}

int RoutingPanel::getNumRows()
{
    return static_cast<int>(outputs.size());
}

juce::Component* RoutingPanel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // The list hands over existing: it is either returned for reuse or deleted here. A row past
    // the end gets no component.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    auto* entry = dynamic_cast<RoutingPanelEntry*>(existing);
    if (entry == nullptr)
    {
        delete existing;
        entry = new RoutingPanelEntry(*this, row);
    }
    entry->setRow(row);
    const Output& output = outputs[static_cast<size_t>(row)];

    juce::ToggleButton& toggle = entry->getToggle();
    // A component may come back for a different row, so its number, text, state and gain are set
    // anew each time.
    toggle.getProperties().set(routingRowProperty, row);
    toggle.setButtonText(juce::String::fromUTF8(output.name.c_str()));
    // Silent, because a notification would run buttonClicked and switch devices during a mere
    // refresh.
    toggle.setToggleState(output.selected, juce::dontSendNotification);
    // Adding the same listener again on a later refresh has no effect, so a click is still
    // reported once.
    toggle.addListener(this);

    juce::Slider& slider = entry->getSlider();
    slider.setRange(0.0, 1.0, 0.0);
    slider.setValue(output.volume, juce::dontSendNotification);
    slider.addListener(this);
    slider.getProperties().set(routingRowProperty, row);
    slider.setVisible(output.selected);
    return entry;
}

void RoutingPanel::buttonStateChanged(juce::Button* button)
{
    if (dynamic_cast<juce::ToggleButton*>(button) == nullptr)
        return;
    const auto state = button->getState();
    if (state == juce::Button::buttonDown || state == juce::Button::buttonOver)
    {
        // One glow object serves the toggles of all rows; a button keeps a pointer to it but does
        // not own it.
        const float alpha = state == juce::Button::buttonDown ? 0.8f : 0.5f;
        const juce::Colour glowColour = OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::buttonGlow);
        glow.setShadowProperties(juce::DropShadow(glowColour.withAlpha(alpha), 3, { 0, 0 }));
        button->setComponentEffect(&glow);
    }
    else
        button->setComponentEffect(nullptr);
}

void RoutingPanel::buttonClicked(juce::Button* button)
{
    const int row = routingRowOf(*button);
    if (row < 0 || row >= getNumRows())
        return;
    for (Output& output : outputs)
        output.selected = false;
    outputs[static_cast<size_t>(row)].selected = button->getToggleState();

    // The toggle has already flipped here. On makes this row the target, off falls back to the
    // first Builtin row. If that very row was playing and is switched off, switchTo returns early
    // and refreshUI turns its toggle on again.
    const Output* target = nullptr;
    if (button->getToggleState())
        target = &outputs[static_cast<size_t>(row)];
    else
        for (Output& output : outputs)
            if (output.transportTypeName == "Builtin")
            {
                output.selected = true;
                target = &output;
                break;
            }
    if (target != nullptr)
        switchTo(*target);
    // Has to follow switchTo, because target points into outputs, which the rebuild clears.
    refreshUI();
}

void RoutingPanel::switchTo(const Output& target)
{
    AudioDeviceManager* manager = getDeviceManager();
    if (manager == nullptr)
        return;
    std::string error;
    {
        std::lock_guard<RecursiveMutex> guard(manager->getAudioSetupLock());
        if (AudioIODevice* current = manager->getCurrentAudioDevice())
            if (current->getName() == target.deviceName && current->getTransportTypeName() == target.transportTypeName)
                return;
        AudioDeviceManager::AudioDeviceSetup previous;
        manager->getAudioDeviceSetup(previous);
        // Only the output name changes; the rest of the setup is carried over, and previous stays
        // as it was for the way back.
        AudioDeviceManager::AudioDeviceSetup setup = previous;
        setup.outputDeviceName = target.deviceName;
        error = manager->setAudioDeviceSetup(setup, true);
        // A refused device leaves the manager without one: the output that played before comes back.
        if (!error.empty() && !previous.outputDeviceName.empty())
            manager->setAudioDeviceSetup(previous, true);
    }
    if (!error.empty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Resources::JuceTranslate("Error"),
                                               juce::String::fromUTF8(error.c_str()));
}

void RoutingPanel::sliderValueChanged(juce::Slider* slider)
{
    if (routingRowOf(*slider) < 0)
        return;
    AudioDeviceManager* manager = getDeviceManager();
    if (manager == nullptr)
        return;
    std::lock_guard<RecursiveMutex> guard(manager->getAudioSetupLock());
    // The gain goes to the current device whatever the slider's row; only the selected row shows
    // its slider.
    if (AudioIODevice* current = manager->getCurrentAudioDevice())
        current->setGain(static_cast<float>(slider->getValue()));
}

} // namespace oc
