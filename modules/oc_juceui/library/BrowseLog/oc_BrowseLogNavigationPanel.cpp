/*
 * Builds the rows of the log column and passes changes of the lookup on to registered listeners.
 * Log rows register when constructed and unregister when destroyed, so the listener list can
 * change while a notice is being passed round, and the loop there has to allow for it.
 */
#include "oc_juceui/library/BrowseLog/oc_BrowseLogNavigationPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogEntries.h"

#include <algorithm>

namespace oc
{

BrowseLogNavigationPanel::BrowseLogNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                                   ReferenceCountedObjectPtr<LogLookup> lookup)
    : BrowseLookupNavigationPanel(view, std::move(library), std::move(lookup))
{
    OC_ASSERT_MESSAGE_THREAD();
    // Called from the constructor body, where the listener list exists and createRowOfKind()
    // resolves to this class; rows made from here on need both.
    attach(std::move(listView));
}

// Left to the base destructor, the rows would unregister from a listener list that is already
// destroyed.
BrowseLogNavigationPanel::~BrowseLogNavigationPanel()
{
    // The rows unregister from the column as they go.
    deleteRootItem();
}

void BrowseLogNavigationPanel::addBrowseLogListener(BrowseLogListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void BrowseLogNavigationPanel::removeBrowseLogListener(BrowseLogListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A listener that is not registered changes nothing, and the others keep their order.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::unique_ptr<juce::Component> BrowseLogNavigationPanel::createRowOfKind(const IOVListView::Entry& entry, Kind kind)
{
    switch (kind)
    {
    case Kind::category:
        return makeBrowseNavigationRow<BrowseLogCategoryEntry>(*this, entry);
    case Kind::search:
        return makeBrowseSearchRow<BrowseSearchEntry>(*this, getLookup(), entry);
    case Kind::timePeriod:
        return makeBrowseNavigationRow<BrowseLogTimePeriodEntry>(*this, entry);
    default:
        return nullptr;
    }
}

// The index is cut back to the current size after each call. With five listeners, if the call at
// index 4 removes two, i becomes min(4, 3) = 3 and index 2 is next, still inside the list.
// Listeners added meanwhile go to the end and are not told in this round.
void BrowseLogNavigationPanel::onBrowseDetailsLookupParamsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The last registered first; a listener may go meanwhile.
    for (size_t i = listeners.size(); i > 0; i = std::min(i - 1, listeners.size()))
        listeners[i - 1]->onBrowseLogParamsChanged();
}

void BrowseLogNavigationPanel::onOVListViewPrepareError(NodePtr node, std::string message)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The message is passed as a copy, not moved, because the alert below still needs it.
    NavigationTree::onOVListViewPrepareError(node, message);
    // Asynchronous: the answer came through the GUI call queue, which a blocking alert would hold.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Resources::JuceTranslate("Error"),
                                           juce::String::fromUTF8(message.c_str()), "OK", nullptr);
}

} // namespace oc
