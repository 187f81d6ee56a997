#pragma once

#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/library/oc_NavigationTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace oc
{

class ProgressWheel;

// The generic row of a navigation tree: icon, type icon, name and two description lines, with favourite,
// play and disclosure buttons and a busy wheel. A click selects the entry's node, runs a command or opens
// the inline search, by node kind; the play button and a double-click play the entry's track source.
class NavigationListEntry : public juce::Button,
                            public juce::Button::Listener,
                            public juce::Label::Listener,
                            public NavigationTree::Listener
{
public:
    using NodePtr = NavigationTree::NodePtr;

    NavigationListEntry(NavigationTree& owner, const IOVListView::Entry& entry);
    ~NavigationListEntry() override;

    virtual void update(const IOVListView::Entry& entry);
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;

    void onNavigationTreeSelectNode(NodePtr node) override;
    void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode) override;
    void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) override;
    void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;
    // An interrupted preparation ends the row's request too, so that every started request is finished.
    void onNavigationTreePrepareInterrupted(NodePtr node) override;

    virtual bool getShowIcons();
    virtual bool getShowPlayButton();
    virtual bool getShowDisclosureButton();
    virtual bool getShowFavoriteButton();

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void updatePlayUI(ReferenceCountedObjectPtr<OVTrackSource> current);
    void showProgressWheel(bool show);

    const IOVListView::Entry& getEntry() const { return *entry; }
    bool isShowingProgressWheel() const { return busyWheel != nullptr; }

    // The grey variant of an icon file name: "Name@2x.png" gives "Name-Grey@2x.png", "Name.svg" "Name-Grey.svg".
    static juce::String greyIconName(const std::string& icon);

    static constexpr int newRadioStationCommand = 0x203030;
    static constexpr int newPersonalRadioCommand = 0x203000;
    static constexpr int newPlaylistCommand = 0x203010;

protected:
    int32_t getKind() const;
    NodePtr getNode() const { return entry->getIOVNode(); }
    NavigationTree& getOwner() const { return owner; }
    void play();

    LabelOnDarkBackground nameLabel;
    juce::Label description1;
    juce::Label description2;
    juce::DrawableButton icon { "Icon", juce::DrawableButton::ImageFitted };
    juce::DrawableButton typeIcon { "Type Icon", juce::DrawableButton::ImageFitted };
    juce::DrawableButton favoriteButton { "Favorite Button", juce::DrawableButton::ImageFitted };
    juce::DrawableButton disclosureButton { "Disclosure Button", juce::DrawableButton::ImageFitted };
    juce::DrawableButton playButton { "Play Button", juce::DrawableButton::ImageFitted };

private:
    void clickRow();
    void searchInline();
    void runSearch(const juce::String& text);
    void invokeCommand(int command);
    void startRequest();
    void finishRequest();
    bool isOwnNode(const NodePtr& node) const;
    void layOutLines(int textLeft, int textRight);

    std::unique_ptr<ProgressWheel> busyWheel;
    NavigationTree& owner;
    const IOVListView::Entry* entry;
    // A request reported to the navigation model and not yet reported finished.
    bool requestOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NavigationListEntry)
};

} // namespace oc
