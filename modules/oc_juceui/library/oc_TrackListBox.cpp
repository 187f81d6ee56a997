/*
 * Shows the entries of a track view as table rows and turns clicks, keys and drags into work on
 * their references. setCurrent binds a view, and from then on the view's notices lead to
 * contentChanged, which brings caption, rows and cells up to date. Rows are only positions in the
 * current view, so they are checked against getNumRows before use, and a selection that must
 * outlast a refresh is kept as references. The view can outlive the table, so the table has to
 * take itself off as listener, in aboutToClose or at the latest in the destructor.
 */
#include "oc_juceui/library/oc_TrackListBox.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/containers/oc_TableColumns.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionPanel.h"
#include "oc_juceui/library/oc_TrackListCell.h"
#include "oc_juceui/library/oc_TrackRefDrop.h"

#include <map>
#include <string>

namespace oc
{

namespace
{

// The title column has no caption because the tracks header or the search panel lies over it.
constexpr TableColumn trackTableColumns[] = {
    { TrackRefColumn::title, "", 180 },           { TrackRefColumn::duration, "Length", 50 },
    { TrackRefColumn::artist, "Artist", 120 },    { TrackRefColumn::station, "Source", 180 },
    { TrackRefColumn::created, "Recorded", 100 },
};

} // namespace

TrackListBox::TrackListBox(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib, ReferenceCountedObjectPtr<TrackList> list,
                           bool allowDrag)
    : juce::TableListBox("TrackListBox", nullptr),
      TrackRefDropTarget(static_cast<juce::ListBox&>(*this)),
      coreView(view),
      library(std::move(lib)),
      trackList(std::move(list)),
      tracksHeader(view),
      searchPanel(view),
      allowDragAndDrop(allowDrag)
{
    // The model base is built after the table: it can be handed over only now.
    setModel(this);
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    applyTextColour();
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    setHeaderHeight(lookAndFeel.getTableHeaderHeight());
    setRowHeight(lookAndFeel.getTableRowHeight());
    setMultipleSelectionEnabled(true);
    addTableColumns(*this, trackTableColumns);
    getHeader().setPopupMenuActive(false);

    // Both are children of the table header and share the title column's place. The search panel
    // starts hidden, and showSearch and hideSearch swap the two.
    getHeader().addAndMakeVisible(tracksHeader);
    getHeader().addChildComponent(searchPanel);
    tracksHeader.getSearchButton().addListener(this);
    tracksHeader.getTrackCounter().addListener(this);
    searchPanel.addListener(this);
}

// The view is shared and may live on, so it must not keep a pointer to this table. The model is
// cleared because the model base is destroyed before the table base, which would otherwise be left
// pointing at it.
TrackListBox::~TrackListBox()
{
    tracksHeader.getSearchButton().removeListener(this);
    tracksHeader.getTrackCounter().removeListener(this);
    searchPanel.removeListener(this);
    if (trackView != nullptr)
        trackView->setListener(nullptr);
    setModel(nullptr);
}

void TrackListBox::applyTextColour()
{
    setColour(juce::ListBox::textColourId, OVLookAndFeelBase::of(*this).getPrimaryTextColor());
}

// The old view lets go of the table before the new one is stored, so notices from a replaced view
// no longer arrive. The listener is set before the track list is selected, so a notice raised by
// that selection can already reach the table. A null view is allowed and leaves the table without
// rows.
void TrackListBox::setCurrent(ReferenceCountedObjectPtr<OVTrackSource> newSource, ReferenceCountedObjectPtr<ITrackView> view)
{
    if (trackView != nullptr && trackView != view)
        trackView->setListener(nullptr);
    source = std::move(newSource);
    trackView = std::move(view);
    if (trackView != nullptr)
    {
        trackView->setListener(this);
        trackView->selectTrackList(ReferenceCountedObjectPtr<ITrackList>(trackList.get()));
    }
    tracksHeader.selectTrackView(trackView);
    searchPanel.selectTrackView(trackView);
    contentChanged();
}

void TrackListBox::aboutToClose()
{
    if (trackView != nullptr)
    {
        // Detached first, so whatever the view reports while closing does not come back to the
        // table.
        trackView->setListener(nullptr);
        trackView->aboutToClose();
    }
    coreView.flush();
}

void TrackListBox::showSearch()
{
    tracksHeader.setVisible(false);
    searchPanel.setVisible(true);
    // Comes after the panel is made visible, since a hidden field cannot take the keyboard focus.
    searchPanel.getTextField().grabKeyboardFocus();
}

void TrackListBox::hideSearch()
{
    searchPanel.setVisible(false);
    tracksHeader.setVisible(true);
}

void TrackListBox::onHide() { hideSearch(); }

void TrackListBox::setSearchButtonVisible(bool visible) { tracksHeader.getSearchButton().setVisible(visible); }

// Without a view there are no rows, so a row that passes a check against this count also proves
// that trackView is set.
int TrackListBox::getNumRows() { return trackView != nullptr ? trackView->getEntryCount() : 0; }

void TrackListBox::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    bool playing = false;
    if (row >= 0 && row < getNumRows())
        if (auto* entry = trackView->getEntry(row))
            playing = entry->getIsPlaying();
    lookAndFeel.drawListEntryBackground(g, { 0, 0, width, height }, false, selected, playing,
                                        lookAndFeel.getListEntryBackgroundPlayingFillColour(),
                                        lookAndFeel.getListEntryBackgroundPlayingStrokeColour(),
                                        lookAndFeel.getListEntryBackgroundOnFillColour(),
                                        lookAndFeel.getListEntryBackgroundOnStrokeColour());
    if (row == getTargetRow())
    {
        g.setColour(lookAndFeel.getDragAndDropFeedbackColour());
        g.drawLine(0.0f, static_cast<float>(height), static_cast<float>(width), static_cast<float>(height), 2.0f);
    }
}

// The table hands over the old cell component, which must be either returned or deleted here. A
// TrackListCell is reused for its new row and column; another component, or the cell of a row that
// no longer has an entry, is deleted. Null is fine in both places, as the cast and delete accept
// it.
juce::Component* TrackListBox::refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing)
{
    auto* entry = row >= 0 && row < getNumRows() ? trackView->getEntry(row) : nullptr;
    if (entry == nullptr)
    {
        delete existing;
        return nullptr;
    }
    auto reference = entry->getITrackRef();
    auto* cell = dynamic_cast<TrackListCell*>(existing);
    if (cell != nullptr)
        cell->refresh(reference, row, columnId);
    else
    {
        delete existing;
        cell = new TrackListCell(*this, reference, row, columnId);
    }
    cell->fill(*entry, selected);
    return cell;
}

// Edits just the clicked row's track, even when more rows are selected.
void TrackListBox::onTrackListCellTextClicked(int row, int)
{
    if (row < 0 || row >= getNumRows())
        return;
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr || entry->getITrackRef() == nullptr)
        return;
    ShellScreens::get().launchTrackInfoEditPanel(coreView, library, { entry->getITrackRef() },
                                                 OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
}

TrackListBox::Refs TrackListBox::selectedReferences()
{
    if (trackView == nullptr)
        return {};
    return trackRefsOfRows(*trackView, getSelectedRows());
}

// The actions apply to the whole selection, not only to the clicked row, and the title cell merely
// gives the place to point at. Passing no node asks for the actions of the references themselves.
void TrackListBox::handlePopupMenu(int row)
{
    juce::Component* titleCell = getCellComponent(1, row);
    if (titleCell == nullptr || coreView.core == nullptr)
        return;
    const Refs refs = selectedReferences();
    if (refs.empty())
        return;
    TrackActionPanel::launchAsync(coreView, refs, nullptr, titleCell->getScreenBounds());
}

void TrackListBox::cellClicked(int row, int, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        handlePopupMenu(row);
}

void TrackListBox::play(int row)
{
    if (row < 0 || row >= getNumRows() || coreView.core == nullptr)
        return;
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr)
        return;
    if (ITransport* transport = coreView.core->getTransport())
        transport->setCurrentTrackRef(entry->getITrackRef(), 0.5f, 0.0f, true, -1, false);
}

void TrackListBox::cellDoubleClicked(int row, int, const juce::MouseEvent&) { play(row); }

void TrackListBox::returnKeyPressed(int lastRowSelected) { play(lastRowSelected); }

// Works on the selection and ignores the row passed in. Tracks still being written are left out
// before the question is asked: with two finished tracks and one unfinished selected, the message
// counts 2. The first finished one is remembered separately because the map does not keep the
// order of the rows.
void TrackListBox::deleteKeyPressed(int)
{
    if (trackView == nullptr)
        return;
    std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> candidates;
    ReferenceCountedObjectPtr<ITrackRef> first;
    for (const auto& ref : selectedReferences())
    {
        const auto media = ref->getITrackMedia();
        if (media == nullptr || !media->getWritingHasFinished())
            continue;
        if (candidates.empty())
            first = ref;
        candidates.emplace(ref, std::string());
    }
    if (candidates.empty())
        return;
    juce::String message;
    if (candidates.size() == 1)
        message = Resources::JuceTranslate("Remove Confirm One")
                      .replace("{what}",
                               juce::String::fromUTF8(first->getColumnString(TrackRefColumn::titleAndArtist).c_str()));
    else
        message = Resources::JuceTranslate("Remove Confirm Multiple")
                      .replace("{what}", juce::String(static_cast<int>(candidates.size())) + " " +
                                             Resources::JuceTranslate("Tracks"));
    // The modal loop keeps handling messages, so the table may be deleted before it returns. No
    // member may be touched until this pointer has been checked.
    const juce::Component::SafePointer<juce::Component> self(this);
    juce::AlertWindow window(Resources::JuceTranslate("Remove"), message, juce::MessageBoxIconType::QuestionIcon, this);
    window.addButton(Resources::JuceTranslate("Yes"), 1);
    window.addButton(Resources::JuceTranslate("No"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    const int result = window.runModalLoop();
    if (self == nullptr)
        return;
    if (result == 1 && trackView != nullptr)
    {
        trackView->removeTrackRefsFromPlaylist(candidates);
        // The selection is by row number and would otherwise fall on the tracks that move up into
        // the freed rows.
        deselectAllRows();
    }
    grabKeyboardFocus();
}

// An empty value tells the list box not to start a drag at all.
juce::var TrackListBox::getDragSourceDescription(const juce::SparseSet<int>&)
{
    if (!allowDragAndDrop)
        return {};
    return trackRefsDragDescription(selectedReferences(), *this);
}

ReferenceCountedObjectPtr<TrackList> TrackListBox::dropEndTrackList() const { return trackList; }

void TrackListBox::contentChanged()
{
    tracksHeader.refreshCaption();
    // The list box keeps its own row count and cells, so it has to be told to ask the model again;
    // the repaint covers row backgrounds such as the playing mark.
    updateContent();
    resized();
    repaint();
}

// A reset drops the selection, any other refresh carries it over. The references are read before
// refreshEntries, while the row numbers still match: if rows 2 and 5 are selected and a track is
// added at the top, the same tracks are found again at 3 and 6. Tracks that are gone give a
// negative index and drop out.
void TrackListBox::onTrackViewRefresh(bool reset)
{
    if (trackView == nullptr)
        return;
    Refs remembered;
    if (reset)
    {
        deselectAllRows();
        trackView->refreshEntries();
    }
    else
    {
        std::vector<int> rows;
        const juce::SparseSet<int> selected = getSelectedRows();
        for (int i = 0; i < selected.size(); ++i)
            rows.push_back(selected[i]);
        remembered = trackView->getTrackRefs(rows);
        trackView->refreshEntries();
    }
    contentChanged();
    if (reset)
        return;
    juce::SparseSet<int> reselected;
    for (const auto& ref : remembered)
    {
        const int row = trackView->getIndexOf(ReferenceCountedObjectPtr<TrackRef>(dynamic_cast<TrackRef*>(ref.get())));
        if (row >= 0)
            reselected.addRange({ row, row + 1 });
    }
    // Set without notification, as the user has not selected anything new.
    setSelectedRows(reselected, juce::dontSendNotification);
}

// The row list is not used; the whole table is brought up to date.
void TrackListBox::onTrackViewUpdateRows(std::vector<int>) { contentChanged(); }

// Scrolls the row to near the middle. With rows 20 high and a table 220 high, row 30 gives 31 * 20
// - 100 = 520, so its top at 600 appears 80 below the upper edge. Row 0 gives -80, which the
// viewport limits to the top.
void TrackListBox::onTrackViewShowRow(int row)
{
    if (row < 0 || row >= getNumRows())
        return;
    const int rowHeight = getRowHeight();
    auto* viewport = getViewport();
    viewport->setViewPosition(viewport->getViewPositionX(), (row + 1) * rowHeight - (getHeight() - rowHeight) / 2);
}

void TrackListBox::onJumpToBegin() { setVerticalPosition(0.0); }

void TrackListBox::onJumpToEnd() { setVerticalPosition(1.0); }

void TrackListBox::onJumpToCurrent()
{
    if (trackView != nullptr)
        trackView->showCurrent();
}

void TrackListBox::buttonClicked(juce::Button* button)
{
    if (button == &tracksHeader.getSearchButton())
        showSearch();
}

void TrackListBox::tableColumnsResized(juce::TableHeaderComponent* header)
{
    juce::TableListBox::tableColumnsResized(header);
    // Takes a position among the visible columns, not a column id; 0 is the title column, which
    // both overlays must follow.
    const juce::Rectangle<int> titleHeader = getHeader().getColumnPosition(0);
    tracksHeader.setBounds(titleHeader);
    searchPanel.setBounds(titleHeader);
}

void TrackListBox::lookAndFeelChanged()
{
    juce::TableListBox::lookAndFeelChanged();
    // The text colour is stored in the table itself, so a new look takes effect only when it is
    // read again.
    applyTextColour();
    updateContent();
    repaint();
}

// The holder only passes calls on; the view and the track list are held by the table inside.
TrackTableHolder::TrackTableHolder(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<TrackList> trackList, bool allowDragAndDrop)
    : table(coreView, std::move(library), std::move(trackList), allowDragAndDrop)
{
    addAndMakeVisible(table);
}

void TrackTableHolder::setCurrent(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackView> trackView)
{
    table.setCurrent(std::move(source), std::move(trackView));
}

void TrackTableHolder::aboutToClose() { table.aboutToClose(); }

ReferenceCountedObjectPtr<ITrackView> TrackTableHolder::getCurrentTrackView() const { return table.getTrackView(); }

void TrackTableHolder::resized() { table.setBounds(getLocalBounds()); }

} // namespace oc
