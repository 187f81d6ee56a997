/*
 * Shows a prompt and a decline button at once, and adds the list of radios when the core reports a
 * library. Each new library gets its own list view and tree, and the list is filled by selecting a
 * server lookup node in it. The panel listens to the core from construction to destruction, and
 * the tree is closed before the library or list view it uses is let go.
 */
#include "oc_juceui/dialogs/oc_QuickStartPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/dialogs/oc_QuickStartTree.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include <cmath>

namespace oc
{

namespace
{
// The recommended personal radios, as the library menu's entry of that name asks for them.
constexpr int quickStartLookupKind = 6;
constexpr int quickStartSortBy = 1;
} // namespace

QuickStartPanel::QuickStartPanel(CoreView& coreView) : view(coreView)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    prompt.setFont(theme.getRegularTextFont());
    prompt.setColour(juce::Label::textColourId, theme.getThemeColour(ThemeColour::lightPrimaryText));
    prompt.setText(Resources::JuceTranslate("Please select personal radio"), juce::dontSendNotification);
    prompt.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(prompt);

    theme.prepareSecondaryTextButton(noThanksButton, theme.getRegularTextFont());
    noThanksButton.label.setText(Resources::JuceTranslate("No thanks"), juce::dontSendNotification);
    noThanksButton.sizeToFitContent();
    noThanksButton.addListener(this);
    addAndMakeVisible(noThanksButton);

    // Without a core the dialog still works, but shows no list. The flag records that there is a
    // registration to undo.
    if (view.core != nullptr)
    {
        view.core->addListener(this, view);
        registered = true;
    }
}

QuickStartPanel::~QuickStartPanel()
{
    closeTree();
    listView = nullptr;
    if (registered && view.core != nullptr)
        view.core->removeListener(this);
    registered = false;
}

void QuickStartPanel::closeTree()
{
    if (tree == nullptr)
        return;
    // The tree is told while it is still whole, and only then deleted.
    tree->aboutToClose();
    tree.reset();
}

void QuickStartPanel::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> loaded)
{
    // A repeated report of the same library keeps the tree as it is. A null library closes the
    // tree and leaves the prompt and button.
    if (loaded == library)
        return;
    closeTree();
    library = loaded;
    if (library == nullptr)
        return;

    // The list view needs a root to start from, so it gets an empty node; the real content comes
    // from the lookup below.
    auto root = OVNode::New(OVNodeData::New(0, "", "", "", ""));
    listView = library->createIListView(view, ReferenceCountedObjectPtr<IOVNode>(root.get()), false);
    tree = std::make_unique<QuickStartTree>(view);
    tree->setLibrary(library);
    tree->setListView(listView);
    addAndMakeVisible(*tree);
    resized();

    // The lookup is selected last, so the tree is attached and laid out before results can arrive.
    auto lookup = ServerLookup::New("", "", "", false, false, "", quickStartLookupKind, quickStartSortBy, true, false);
    listView->selectNode(ReferenceCountedObjectPtr<IOVNode>(OVNode::New(lookup).get()));
}

void QuickStartPanel::buttonClicked(juce::Button*)
{
    // There is only one button to listen to, so the sender is not checked.
    DialogForm::endDialog(*this, 0);
}

void QuickStartPanel::resized()
{
    const int width = getWidth();
    const int promptHeight = static_cast<int>(std::floor(prompt.getFont().getHeight()));
    const int buttonTop = getHeight() - noThanksButton.getHeight();
    prompt.setBounds(16, 24, width - 32, promptHeight);
    noThanksButton.setTopLeftPosition((width - noThanksButton.getWidth()) / 2, buttonTop - 24);
    // Gaps of 24 separate the parts. With a height of 500, a button 30 high and a prompt of 16,
    // the tree runs from 64 to 422 and the button starts at 446.
    if (tree != nullptr)
        tree->setBounds(16, promptHeight + 48, width - 32, buttonTop - promptHeight - 96);
}

} // namespace oc
