#pragma once

#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/library/oc_TrackSourcePanel.h"

namespace oc
{

class Radio;

// The page of a radio station: its logo from the web, its homepage as a link and its description, genres
// and stream format under the title.
class InternetRadioPanel : public TrackSourcePanel
{
public:
    InternetRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                       ReferenceCountedObjectPtr<TrackList> trackList);

    void lookAndFeelChanged() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    LabelButton& getHomepageLink() { return homepage; }
    juce::Label& getDescription() { return description; }
    juce::Label& getGenres() { return genres; }
    juce::Label& getFormat() { return format; }

private:
    Radio* station() const;
    void setLogo(bool force);

    PrimaryTextLabelButton homepage { {}, {} };
    PrimaryTextLabel description { {}, {} };
    SecondaryTextLabel genres { {}, {} };
    SecondaryTextLabel format { {}, {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InternetRadioPanel)
};

} // namespace oc
