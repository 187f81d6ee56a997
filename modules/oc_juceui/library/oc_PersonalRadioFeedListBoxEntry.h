#pragma once

#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// One member station of a personal radio: its name, its format and bit rate, and a Remove button.
class PersonalRadioFeedListBoxEntry : public juce::Component, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFeedRemoved(ReferenceCountedObjectPtr<Radio> station) = 0;
    };

    explicit PersonalRadioFeedListBoxEntry(Listener* listener);

    // Fills the row; the labels take the theme's text colours.
    void setStation(ReferenceCountedObjectPtr<Radio> station);
    ReferenceCountedObjectPtr<Radio> getStation() const { return station; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& getNameLabel() { return nameLabel; }
    juce::Label& getDetailLabel() { return detailLabel; }
    OVTextButton& getRemoveButton() { return removeButton; }

private:
    ReferenceCountedObjectPtr<Radio> station;
    juce::Label nameLabel;
    juce::Label detailLabel;
    OVTextButton removeButton { "Remove Button" };
    Listener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PersonalRadioFeedListBoxEntry)
};

} // namespace oc
