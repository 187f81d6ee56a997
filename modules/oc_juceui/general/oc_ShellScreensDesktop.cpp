#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"

// Until the player views and the dialogs exist: a mini player that shows its title, and no mover, so a move
// asked for keeps the old folder.

namespace oc
{

namespace
{

class PlaceholderMiniPlayer : public ShellScreens::MiniPlayer
{
public:
    PlaceholderMiniPlayer() { setName("Mini player"); }
    void aboutToClose() override {}

    void paint(juce::Graphics& g) override
    {
        juce::Colour background = juce::Colours::darkgrey, text = juce::Colours::white;
        if (auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
        {
            background = lookAndFeel->getDialogBackgroundColour();
            text = lookAndFeel->getDialogPrimaryTextColour();
        }
        g.fillAll(background);
        g.setColour(text.withAlpha(0.25f));
        g.drawRect(getLocalBounds());
        g.setColour(text);
        g.setFont(18.0f);
        g.drawFittedText(getName(), getLocalBounds().reduced(10), juce::Justification::centred, 2);
    }
};

} // namespace

std::unique_ptr<ShellScreens::MiniPlayer> ShellScreens::createMiniPlayerPanel(CoreView&, juce::Component&)
{
    return std::make_unique<PlaceholderMiniPlayer>();
}

bool ShellScreens::runFolderMover(const juce::String&, const std::vector<File>&, const std::vector<File>&, int)
{
    CTracer::Instance()->Write(CTracer::WARNING, "No folder mover: the media folder stays where it is");
    return false;
}

} // namespace oc
