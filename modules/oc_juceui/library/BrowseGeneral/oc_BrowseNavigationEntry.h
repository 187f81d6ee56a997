#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A clickable row of a browse column: icon and name, on while the lookup holds the row's value. The
// categories' rows say when they are on and what a click sets.
class BrowseNavigationEntry : public juce::Button,
                              public juce::Button::Listener,
                              public NavigationTree::Listener,
                              public BrowseNavigationPanel::ParamsListener
{
public:
    using NodePtr = NavigationTree::NodePtr;

    BrowseNavigationEntry(BrowseNavigationPanel& column, const IOVListView::Entry& entry);
    ~BrowseNavigationEntry() override;

    void resized() override;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    // Sets the toggle state from the lookup, then the look.
    virtual void update(const IOVListView::Entry& entry);
    void buttonStateChanged(juce::Button* button) override;
    void buttonClicked(juce::Button* button) override;
    void onNavigationTreeSelectNode(NodePtr node) override;
    void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void onNavigationTreePrepareInterrupted(NodePtr node) override;
    void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) override;
    void onBrowseNavigationParamsChanged() override;

    BrowseNavigationPanel& getOwner() const { return column; }
    const IOVListView::Entry& getEntry() const { return entry; }
    // The value the page gives the row.
    int getValue() const;

    juce::Label& getLabel() { return label; }
    juce::DrawableButton& getIcon() { return icon; }

protected:
    // True while the lookup holds what the row sets; never for rows that only run a command.
    virtual bool isOn() const { return false; }
    virtual void activate() = 0;
    // Runs an application command at once, as a menu would.
    void invokeCommand(int command);

private:
    void startRequest();
    void finishRequest();
    bool isOwnNode(const NodePtr& node) const;

    BrowseNavigationPanel& column;
    const IOVListView::Entry& entry;
    juce::Label label;
    juce::DrawableButton icon { {}, juce::DrawableButton::ImageFitted };
    bool requestOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseNavigationEntry)
};

} // namespace oc
