/*
 * Puts a header above a stack of pages and fills the stack with one root page for the current
 * library. selectRoot closes the pages of the former library, asks the new one for a list view and
 * pushes a tree over it that carries the station. The header follows the stack it is pointed at,
 * and the destructor undoes that link by hand.
 */
#include "oc_juceui/library/oc_PersonalRadioSelectionPanel.h"

#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_PickerStack.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionTree.h"

namespace oc
{

namespace
{

constexpr int selectionHeaderHeight = 45;
constexpr int selectionHeaderGap = 15;

} // namespace

PersonalRadioSelectionPanel::PersonalRadioSelectionPanel(CoreView& view, ReferenceCountedObjectPtr<Radio> radio)
    : coreView(view), station(std::move(radio)), header(view)
{
    header.setComponentID("PersonalRadioSelectionPanel_Header");
    addAndMakeVisible(header);
    stack.setComponentID("PersonalRadioSelectionPanel_Stack");
    addAndMakeVisible(stack);
    header.setTargetStack(&stack);
    header.setDoneButtonVisibility(false);
}

// Pages close before the queue is drained, so no notice queued for them arrives after they are gone.
PersonalRadioSelectionPanel::~PersonalRadioSelectionPanel()
{
    stack.aboutToClearStack();
    coreView.flush();
    // The stack is declared after the header and so destroyed before it; the header must let go of
    // it first.
    header.setTargetStack(nullptr);
    stack.clearStack(false);
    library = nullptr;
    station = nullptr;
}

void PersonalRadioSelectionPanel::selectRoot(CoreView& view, ReferenceCountedObjectPtr<ILibrary> newLibrary,
                                             ReferenceCountedObjectPtr<IOVNode> node)
{
    // The same library again keeps the pages open, and the node passed with it is ignored.
    if (newLibrary == library)
        return;
    if (library != nullptr)
        PickerStack::closePages(stack, view);
    library = std::move(newLibrary);
    if (library == nullptr)
        return;
    auto listView = library->createIListView(view, node, false);
    auto* page = new PersonalRadioSelectionTree(view, station);
    PickerStack::pushRoot(stack, page, library, listView);
}

void PersonalRadioSelectionPanel::resized()
{
    header.setBounds(0, 0, getWidth(), selectionHeaderHeight);
    const int top = header.getHeight() + selectionHeaderGap;
    stack.setBounds(0, top, getWidth(), getHeight() - top);
}

} // namespace oc
