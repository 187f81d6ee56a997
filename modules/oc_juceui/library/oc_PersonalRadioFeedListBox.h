/*
 * Declares a list box that is its own model and also the listener of both its feed view and its
 * row entries. Rows report a removal through onFeedRemoved, while the view reports changes through
 * the onFeedView callbacks, which all end in refreshRows.
 */
#pragma once

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_engine/library/oc_IFeedView.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/library/oc_PersonalRadioFeedListBoxEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The member stations of one personal radio by name, each with a Remove button. A removal shows only
// once the library has reported it; stations added elsewhere arrive the same way.
class PersonalRadioFeedListBox : public juce::ListBox,
                                 public juce::ListBoxModel,
                                 public IFeedView::Listener,
                                 public PersonalRadioFeedListBoxEntry::Listener
{
public:
    static constexpr int rowHeight = 80;

    PersonalRadioFeedListBox(CoreView& coreView, ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio);
    ~PersonalRadioFeedListBox() override;

    int getNumRows() override;
    juce::Component* refreshComponentForRow(int row, bool isRowSelected, juce::Component* existing) override;
    // Nothing is painted here because each row is drawn by its own component.
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}

    void onFeedRemoved(ReferenceCountedObjectPtr<Radio> station) override;

    void onFeedViewRefresh() override;
    void onFeedViewAddFeed(ReferenceCountedObjectPtr<Radio> station) override;
    void onFeedViewRemoveFeed(ReferenceCountedObjectPtr<Radio> station) override;
    void onFeedViewUpdateRow(int row) override;

    // Null when the core offered no library at construction.
    ReferenceCountedObjectPtr<IFeedView> getFeedView() const { return feedView; }

private:
    // Does nothing while active is false.
    void refreshRows();

    // Must outlive the list, since the destructor still flushes it.
    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    ReferenceCountedObjectPtr<IFeedView> feedView;
    // True from just before the feed view gets its listener until the destructor has closed that
    // view.
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PersonalRadioFeedListBox)
};

} // namespace oc
