/*
 * Shows one row of a browse column and keeps it in step with the lookup. The row listens to
 * itself, its icon and its column: a click ends in activate, while a parameter or entry change
 * ends in update, which asks isOn again and redoes colours, text and icon. When the row's own node
 * is selected it opens a request at the navigation, and the end or interruption of the preparation
 * closes it.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationEntry.h"

#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>

namespace oc
{

// The entry is kept by reference, so it must outlive the row.
BrowseNavigationEntry::BrowseNavigationEntry(BrowseNavigationPanel& owner, const IOVListView::Entry& listEntry)
    : juce::Button({}), column(owner), entry(listEntry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(label, lf.getRegularTextFont(), lf.getPrimaryTextColor());
    // Label and icon let the mouse through, so a click anywhere on them counts as a click on the
    // row.
    label.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    icon.setInterceptsMouseClicks(false, false);
    icon.setEdgeIndent(0);
    addAndMakeVisible(icon);
    addListener(this);
    icon.addListener(this);
    column.addListener(this);
    column.addParamsListener(this);
}

BrowseNavigationEntry::~BrowseNavigationEntry()
{
    column.removeListener(this);
    column.removeParamsListener(this);
    removeListener(this);
    icon.removeListener(this);
    // A row destroyed while its node is still being prepared gets no finishing call, so it closes
    // its request here.
    finishRequest();
}

int BrowseNavigationEntry::getValue() const
{
    // Zero also stands for a missing node or for data of another kind, so a caller can't tell
    // these from a real value of 0.
    const auto node = entry.getIOVNode();
    const auto* navigation = node != nullptr ? dynamic_cast<const OVBrowseNavigation*>(node->getData().get()) : nullptr;
    return navigation != nullptr ? navigation->getValue() : 0;
}

void BrowseNavigationEntry::update(const IOVListView::Entry& shown)
{
    // Set silently, because a notification would come back through buttonStateChanged into update.
    setToggleState(isOn(), juce::dontSendNotification);
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const bool on = getToggleState();
    lf.prepareLabel(label, lf.getRegularTextFont(), on ? lf.getHighlightTextColour() : lf.getPrimaryTextColor());
    label.setText(juce::String::fromUTF8(shown.getName().c_str()), juce::dontSendNotification);
    const juce::Colour stroke = on ? lf.getPrimaryIconOnNormalStrokeColour() : lf.getPrimaryIconNormalStrokeColour();
    const std::string iconName = shown.getIcon();
    if (iconName.empty())
        icon.setVisible(false);
    else
    {
        auto drawable = lf.createIcon(juce::String::fromUTF8(iconName.c_str()), lf.getPrimaryIconNormalFillColour(), stroke);
        icon.setImages(drawable.get());
        icon.setVisible(true);
    }
    // The row's size has not changed, but the label's left edge depends on whether the icon shows,
    // so the layout is redone by hand.
    resized();
}

void BrowseNavigationEntry::resized()
{
    int labelX = 20;
    if (icon.isVisible())
    {
        icon.setBounds(20, (getHeight() - 20) / 2, 20, 20);
        // The icon covers 20 to 40 and the label starts at 48, a gap of 8; without an icon the
        // label starts at 20. In a row 200 wide the label then gets 132 or 160.
        labelX = icon.getWidth() + 28;
    }
    const int labelHeight = static_cast<int>(std::ceil(label.getFont().getHeight()));
    label.setBounds(labelX, std::max(0, (getHeight() - labelHeight) / 2), std::max(0, getWidth() - 20 - labelX),
                    labelHeight);
}

void BrowseNavigationEntry::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    juce::Rectangle<int> area(10, 0, getWidth() - 20, getHeight());
    OVLookAndFeelBase::of(*this).drawNavigationEntryBackground(g, area, isMouseOver, isButtonDown, getToggleState());
}

void BrowseNavigationEntry::buttonStateChanged(juce::Button* button)
{
    if (button == this)
        update(entry);
}

void BrowseNavigationEntry::buttonClicked(juce::Button* button)
{
    if (button == this)
        activate();
}

void BrowseNavigationEntry::invokeCommand(int command)
{
    if (auto* commands = column.getCoreView().commandManager)
        commands->invokeDirectly(command, false);
}

bool BrowseNavigationEntry::isOwnNode(const NodePtr& node) const
{
    // Compares the node objects themselves, so another node with equal data is not the row's own.
    return node != nullptr && node.get() == entry.getIOVNode().get();
}

void BrowseNavigationEntry::startRequest()
{
    // One request at most is open per row: selecting the same node again before it finishes must
    // not count a second start.
    if (requestOpen)
        return;
    IOVCore* core = column.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // Set only when a navigation was there to be told, so finishRequest never reports an end
        // without a start.
        requestOpen = true;
        navigation->requestStarted();
    }
}

void BrowseNavigationEntry::finishRequest()
{
    if (!requestOpen)
        return;
    // Cleared before the navigation is looked up, so the row counts as closed even when the core
    // is gone.
    requestOpen = false;
    IOVCore* core = column.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void BrowseNavigationEntry::onNavigationTreeSelectNode(NodePtr node)
{
    if (isOwnNode(node))
        startRequest();
}

void BrowseNavigationEntry::onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr)
{
    if (isOwnNode(node))
        finishRequest();
}

// An interrupted preparation ends the row's request as well, so that no started request stays open.
void BrowseNavigationEntry::onNavigationTreePrepareInterrupted(NodePtr node)
{
    if (isOwnNode(node))
        finishRequest();
}

void BrowseNavigationEntry::onNavigationTreeNodeChanged(const IOVListView::Entry& changed)
{
    // The column tells its rows about changes to other entries too; the address picks out this
    // row's entry.
    if (&changed == &entry)
        update(entry);
}

void BrowseNavigationEntry::onBrowseNavigationParamsChanged()
{
    update(entry);
}

} // namespace oc
