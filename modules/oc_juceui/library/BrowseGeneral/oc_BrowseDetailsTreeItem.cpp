#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTreeItem.h"

#include "oc_data/serverlookup/oc_BrowseDetailsLookup.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

namespace oc
{

namespace
{

// The row of a source until its kind has a row of its own: the entry's name.
class BrowseDetailsNameRow : public BrowseDetailsEntry
{
public:
    BrowseDetailsNameRow(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index)
        : BrowseDetailsEntry(owner, entry, index)
    {
        name.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(name);
        update(entry);
    }

    void update(const IOVListView::Entry& entry)
    {
        OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
        lf.prepareLabel(name, lf.getRegularTextFont(), lf.getPrimaryTextColor());
        name.setText(juce::String::fromUTF8(entry.getName().c_str()), juce::dontSendNotification);
    }

    void onNavigationTreeNodeChanged(const IOVListView::Entry& changed) override
    {
        if (&changed == &getEntry())
            update(changed);
    }

    void lookAndFeelChanged() override { update(getEntry()); }

    void paint(juce::Graphics& g) override
    {
        g.setColour(OVLookAndFeelBase::of(*this).getSeparatorColour());
        g.fillRect(20, getHeight() - 1, std::max(0, getWidth() - 40), 1);
    }

    void resized() override { name.setBounds(20, 0, std::max(0, getWidth() - 40), getHeight()); }

private:
    juce::Label name;
};

} // namespace

BrowseDetailsTreeItem::BrowseDetailsTreeItem(BrowseDetailsPanel& owner, int index)
    : NavigationTreeItem(owner, index), detailsOwner(owner)
{
}

std::unique_ptr<juce::Component> BrowseDetailsTreeItem::createItemComponent()
{
    const IOVListView::Entry* entry = getEntry();
    if (entry == nullptr)
        return nullptr;
    return std::make_unique<BrowseDetailsNameRow>(detailsOwner, *entry, getIndexInParentList());
}

void BrowseDetailsTreeItem::itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int gap)
{
    auto* row = dynamic_cast<BrowseDetailsEntry*>(details.sourceComponent.get());
    if (row == nullptr || &row->getOwner() != &detailsOwner)
        return;
    const int source = row->getIndex();
    auto library = detailsOwner.getLibrary();
    auto params = detailsOwner.getParams();
    if (gap == source || library == nullptr || source < 0 || gap < 0)
        return;
    library->moveFavorite(static_cast<size_t>(source), static_cast<size_t>(source < gap ? gap - 1 : gap));
    if (params != nullptr)
        params->paramsChanged();
}

} // namespace oc
