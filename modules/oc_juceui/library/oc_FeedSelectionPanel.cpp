/*
 * Connects a header to a page stack and fills the stack from a library. Selecting a library closes
 * the old pages, stores the new one and pushes a root page over a list view created from it. The
 * personal radio given at construction goes to that page, which decides what a click on a row
 * does.
 */
#include "oc_juceui/library/oc_FeedSelectionPanel.h"

#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_PickerStack.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_FeedSelectionTree.h"

namespace oc
{

namespace
{

constexpr int feedHeaderHeight = 44;
constexpr int bottomMargin = 24;

} // namespace

FeedSelectionPanel::FeedSelectionPanel(CoreView& view, ReferenceCountedObjectPtr<OVPersonalRadio> radio)
    : coreView(view), personalRadio(std::move(radio)), header(view)
{
    header.setComponentID("FeedSelectionPanel_Header");
    addAndMakeVisible(header);
    stack.setComponentID("FeedSelectionPanel_Stack");
    addAndMakeVisible(stack);
    header.setTargetStack(&stack);
}

// Pages close before the queue is drained, so no notice queued for them arrives after they are gone.
FeedSelectionPanel::~FeedSelectionPanel()
{
    stack.aboutToClearStack();
    coreView.flush();
    header.setTargetStack(nullptr);
    stack.clearStack(false);
    library = nullptr;
    personalRadio = nullptr;
}

void FeedSelectionPanel::selectRoot(CoreView& view, ReferenceCountedObjectPtr<ILibrary> newLibrary, int tree)
{
    // The tree number is not compared, so asking for another tree of the same library keeps the
    // page already shown.
    if (newLibrary == library)
        return;
    if (library != nullptr)
        PickerStack::closePages(stack, view);
    library = std::move(newLibrary);
    if (library == nullptr)
        return;
    auto listView = library->createIListView(view, tree, false);
    auto* page = new FeedSelectionTree(view, personalRadio);
    PickerStack::pushRoot(stack, page, library, listView);
}

void FeedSelectionPanel::paint(juce::Graphics& g)
{
    g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor());
}

void FeedSelectionPanel::resized()
{
    header.setBounds(0, 0, getWidth(), feedHeaderHeight);
    // The stack fills the space between the header and the bottom margin: at a height of 500 it
    // starts at 44 and is 500 - 44 - 24 = 432 high.
    stack.setBounds(0, header.getHeight(), getWidth(), getHeight() - header.getHeight() - bottomMargin);
}

} // namespace oc
