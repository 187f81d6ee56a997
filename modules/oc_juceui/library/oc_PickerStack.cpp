/*
 * Empties a picker's page stack and gives it a new root page over a list view, each in a fixed
 * order of steps.
 */
#include "oc_juceui/library/oc_PickerStack.h"

#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_NavigationTree.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"

namespace oc::PickerStack
{

void closePages(SlidingStackComponent& stack, CoreView& view)
{
    stack.aboutToClearStack();
    view.flush();
    stack.clearStack(true);
}

// The list view must not be null, as its node is read for the title. Library and view are set
// before the entries are refreshed, and the title before the push, so the header can read it as
// soon as the page arrives.
void pushRoot(SlidingStackComponent& stack, NavigationTree* page, ReferenceCountedObjectPtr<ILibrary> library,
              ReferenceCountedObjectPtr<IOVListView> listView)
{
    page->setLibrary(std::move(library));
    page->setListView(listView);
    page->refreshEntries();
    TrackActionHeader::setStackContentTitle(page, titleOf(listView->getIOVNode()));
    stack.push(page, true, true, false);
}

juce::String titleOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? juce::String::fromUTF8(data->getName().c_str()) : juce::String();
}

} // namespace oc::PickerStack
