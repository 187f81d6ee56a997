#pragma once

#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTreeItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceActions.h"

#include <string>

namespace oc
{

// What the station, personal-radio and playlist rows share: the logo (hidden when logos are off in lists),
// the clickable name, Play and Favorite, the bottom line, and the menus and dialogs that run modally in a
// click. A modal run lets queued list notices rebuild the list and delete the row, so the actions take what
// they need into locals first and go on afterwards only while the row exists.
class BrowseSourceDetailsEntry : public BrowseDetailsEntry, public juce::Button::Listener
{
public:
    using SourcePtr = BrowseSourceActions::SourcePtr;

    BrowseSourceDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);
    ~BrowseSourceDetailsEntry() override;

    virtual void update(const IOVListView::Entry& entry) = 0;
    void updatePlayUI();

    void paint(juce::Graphics& g) override;
    void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) override;
    void lookAndFeelChanged() override;

    SourcePtr getSource() const { return BrowseSourceActions::sourceOf(getEntry()); }
    bool isLogoShown() const { return logoShown; }

    LabelButton name { "Name", {} };
    HttpImageComponent logo;
    DrawableTextButton play { "Play Button", DrawableTextButton::defaultStyle };
    DrawableTextButton favorite { "Favorite Button", DrawableTextButton::defaultStyle };

    const int margin = 20;
    const int gap = 20;

protected:
    // Styles the name and the strip's buttons and makes them visible, the row listening to each.
    void prepareName();
    void prepareStrip(std::initializer_list<DrawableTextButton*> buttons);
    void updateLogo(const std::string& url, const File& path, std::function<juce::Drawable*()> placeholderMaker);

    // The left edge of the texts after the logo is placed: 276 with it, the margin without.
    int layOutLogo();
    int nameHeight() const;
    // The strip's top: under the logo, else under the text lines of the given height.
    int stripTop(int textBottom) const;

    // The common clicks: the name, Play and Favorite. False for other buttons.
    bool handleCommonClick(juce::Button* button);
    // The record menu at the button, its choice done unless the row went meanwhile.
    void showRecordMenu(juce::Button& anchor);
    void performRecordItem(const SourcePtr& source, const ReferenceCountedObjectPtr<IOVNode>& node, int item);
    // The menu at the button; 0 when dismissed or when the row went while it was open.
    int showMenu(const juce::PopupMenu& menu, juce::Button& anchor);
    // The rename dialog and delete confirmation, associated with the button.
    void rename(juce::Button& anchor);
    void confirmDelete(juce::Button& anchor);
    // Ends the request the row started once its source's activation arrives.
    void finishActivation(const NodePtr& node);

private:
    bool logoShown = true;
    std::string shownLogoUrl = "#";

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseSourceDetailsEntry)
};

// 126 while logos are off in lists, else the given height.
int browseSourceRowHeight(int heightWithLogo);

// The tree item of a source row: the row's height by the logo setting, and the row of the entry.
template <typename Row, int heightWithLogo> class BrowseSourceDetailsTreeItem : public BrowseDetailsTreeItem
{
public:
    static constexpr int heightWithoutLogo = 126;

    BrowseSourceDetailsTreeItem(BrowseDetailsPanel& owner, int index) : BrowseDetailsTreeItem(owner, index) {}

    int getItemHeight() const override { return rowHeight(); }
    std::unique_ptr<juce::Component> createItemComponent() override
    {
        const IOVListView::Entry* entry = getEntry();
        if (entry == nullptr)
            return nullptr;
        return std::make_unique<Row>(getDetailsOwner(), *entry, getIndexInParentList());
    }

    static int rowHeight() { return browseSourceRowHeight(heightWithLogo); }
};

} // namespace oc
