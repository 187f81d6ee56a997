/*
 * Ties the favourites list to its lookup and runs the query that fills it. The constructor sets
 * the order, starts listening, hands over the list view and then queries; each later change of the
 * lookup's parameters queries again. Closing stops the listening before the details panel is told
 * to close.
 */
#include "oc_juceui/dialogs/oc_FavoritesManagerPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

// The library moves favourites by their place in the manual order; rows in any other order would move others.
constexpr int favoritesManagerManualOrder = 1;

} // namespace

FavoritesManagerPanel::FavoritesManagerPanel(CoreView& coreView, ReferenceCountedObjectPtr<IOVListView> view,
                                             ReferenceCountedObjectPtr<FavoritesLookup> params)
    : view(coreView), listView(std::move(view)), lookup(std::move(params)), detailsPanel(coreView, listView, lookup)
{
    OC_ASSERT_MESSAGE_THREAD();
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareSecondaryTextButton(okButton, lf.getRegularTextFont());
    okButton.setButtonText(Resources::JuceTranslate("OK"));
    okButton.label.setText(okButton.getButtonText(), juce::dontSendNotification);
    okButton.sizeToFitContent();
    okButton.setSize(100, okButton.getHeight());
    okButton.addListener(this);
    okButton.setWantsKeyboardFocus(false);
    // The button takes no keyboard focus, so Return reaches it through this shortcut.
    okButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    addAndMakeVisible(okButton);
    addAndMakeVisible(detailsPanel);
    if (lookup != nullptr)
    {
        // Only the order of the favourites screen's setting is taken from the lookup; the setting stays.
        lookup->setSortBy(favoritesManagerManualOrder);
        // Added after setSortBy, so a change reported from there cannot start a query before the
        // list view is handed over.
        lookup->addListener(this);
        listeningToLookup = true;
    }
    detailsPanel.setListView(listView);
    query();
}

FavoritesManagerPanel::~FavoritesManagerPanel()
{
    if (listeningToLookup)
        lookup->removeListener(this);
}

void FavoritesManagerPanel::query()
{
    if (listView == nullptr || lookup == nullptr)
        return;
    // The lookup itself travels as the data of a new node, so the query uses its current settings.
    listView->selectNode(
        ReferenceCountedObjectPtr<IOVNode>(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(lookup.get())).get()));
}

void FavoritesManagerPanel::aboutToClose()
{
    if (listeningToLookup)
        lookup->removeListener(this);
    // Keeps the destructor from removing the listener a second time.
    listeningToLookup = false;
    detailsPanel.aboutToClose();
}

void FavoritesManagerPanel::onBrowseDetailsLookupParamsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    query();
}

void FavoritesManagerPanel::buttonClicked(juce::Button* button)
{
    if (button != &okButton)
        return;
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

void FavoritesManagerPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // With a height of 500 and a button 30 high, the list ends at 440 and the button starts at
    // 455, leaving 15 above and below it.
    detailsPanel.setBounds(0, 0, width, std::max(0, height - okButton.getHeight() - 30));
    okButton.setTopLeftPosition((width - okButton.getWidth()) / 2, height - okButton.getHeight() - 15);
}

void FavoritesManagerPanel::lookAndFeelChanged()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareSecondaryTextButton(okButton, lf.getRegularTextFont());
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setBackgroundColour(lf.getDialogBackgroundColour());
}

} // namespace oc
