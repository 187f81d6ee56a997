/*
 * Lists the stations of one personal radio from a feed view that it creates, listens to and
 * closes. Rows are read from the view on demand, and each of the view's notices leads to a full
 * refresh. A removal request goes from the row to the library, and the list changes only when the
 * view reports back.
 */
#include "oc_juceui/library/oc_PersonalRadioFeedListBox.h"

#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

PersonalRadioFeedListBox::PersonalRadioFeedListBox(CoreView& view, ReferenceCountedObjectPtr<OVPersonalRadio> radio)
    : juce::ListBox("PersonalRadioFeedListBox", nullptr), coreView(view), personalRadio(std::move(radio))
{
    setModel(this);
    if (coreView.core != nullptr)
        library = coreView.core->getLibrary();
    setRowHeight(rowHeight);
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                     theme.getTitlebarButtonNormalFillColour().withAlpha(0.15f));
    // Without a library there is no feed view: getNumRows gives 0 and active stays false.
    if (library == nullptr)
        return;
    feedView = library->createIFeedView(coreView);
    // Set before the listener and the selection, so a notice raised while the radio is being
    // selected already refreshes the rows.
    active = true;
    feedView->setListener(this);
    feedView->selectPersonalRadio(personalRadio);
}

PersonalRadioFeedListBox::~PersonalRadioFeedListBox()
{
    if (feedView != nullptr)
    {
        // Unhooked before closing, so the view cannot call into a list that is being destroyed.
        feedView->setListener(nullptr);
        feedView->aboutToClose();
    }
    coreView.flush();
    active = false;
    // The list is its own model, and that base is destroyed before ListBox, so the pointer must be
    // cleared here.
    setModel(nullptr);
    feedView = nullptr;
    personalRadio = nullptr;
    library = nullptr;
}

int PersonalRadioFeedListBox::getNumRows()
{
    return feedView != nullptr ? feedView->getEntryCount() : 0;
}

juce::Component* PersonalRadioFeedListBox::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        // ListBox hands over ownership of the existing component: it must be either returned or
        // deleted.
        delete existing;
        return nullptr;
    }
    IFeedView::Item* item = feedView->getEntry(row);
    auto* entry = dynamic_cast<PersonalRadioFeedListBoxEntry*>(existing);
    if (entry == nullptr)
    {
        delete existing;
        entry = new PersonalRadioFeedListBoxEntry(this);
    }
    // Row components are reused for other rows, so the station is set each time, to null when the
    // item is missing.
    entry->setStation(item != nullptr ? item->getFeed() : nullptr);
    entry->resized();
    return entry;
}

void PersonalRadioFeedListBox::onFeedRemoved(ReferenceCountedObjectPtr<Radio> station)
{
    if (library != nullptr && station != nullptr)
        library->removeFeed(station, personalRadio);
}

void PersonalRadioFeedListBox::refreshRows()
{
    if (!active)
        return;
    updateContent();
    repaint();
}

void PersonalRadioFeedListBox::onFeedViewRefresh()
{
    refreshRows();
}

void PersonalRadioFeedListBox::onFeedViewAddFeed(ReferenceCountedObjectPtr<Radio>)
{
    refreshRows();
}

void PersonalRadioFeedListBox::onFeedViewRemoveFeed(ReferenceCountedObjectPtr<Radio>)
{
    refreshRows();
}

void PersonalRadioFeedListBox::onFeedViewUpdateRow(int)
{
    refreshRows();
}

} // namespace oc
