#include "oc_juceui/appstoremigration/oc_FolderMoverDialog.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"

// Until the player views exist: a mini player that shows its title.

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

// Priorities on the old scale of 0 to 10, 5 being normal.
bool ShellScreens::runFolderMover(const juce::String& title, const std::vector<File>& sources,
                                  const std::vector<File>& targets, int priority)
{
    using Priority = juce::Thread::Priority;
    const Priority threadPriority = priority >= 8 ? Priority::high : priority <= 2 ? Priority::low : Priority::normal;
    FolderMoverDialog mover(title.toStdString(), sources, targets);
    const bool ran = mover.runThread(threadPriority);
    return ran && mover.wasSuccessful();
}

} // namespace oc
