#include "oc_juceui/appstoremigration/oc_FolderMoverDialog.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerPanel.h"

namespace oc
{

// The component is the menu-bar icon that owns the popup; the panel switches its highlight off when it goes.
std::unique_ptr<ShellScreens::MiniPlayer> ShellScreens::createMiniPlayerPanel(CoreView& coreView, juce::Component& trayIcon)
{
    return std::make_unique<MiniPlayerPanel>(coreView, dynamic_cast<juce::SystemTrayIconComponent*>(&trayIcon));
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
