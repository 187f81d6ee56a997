/*
 * Exercises the track table from its headers and cell icons to playback, deletion, drag and drop,
 * selection and search. A test records songs into a station's list, opens the table on it, acts
 * through the table's own callbacks or its child components, and pumps the message loop until the
 * list, the view or the database shows the result. A mixer object lets tests announce the playing
 * track, and a transport object records the play requests. The default look and feel and the
 * duplicates option are shared by the whole process, so tests that change them set them again at
 * the end. The last fixture saves a picture of a whole station page.
 */
#include "oc_TrackSourceFixture.h"
#include "oc_TrackTableFixture.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "support/oc_ModalAnswerer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

class TrackListBoxTest : public TrackTableFixture
{
};

// Collects names into a set, so the comparison ignores the order of the icons. isVisible gives the
// icon's own flag and does not depend on whether the cell is on the screen.
std::set<std::string> visibleIcons(TrackListCell& cell)
{
    std::set<std::string> shown;
    for (auto* icon : { &cell.getPlaying(), &cell.getStreaming(), &cell.getDeleted(), &cell.getPinned(), &cell.getTrimmed(),
                        &cell.getPlayStatus(), &cell.getExported() })
        if (icon->isVisible())
            shown.insert(icon->getName().toStdString());
    return shown;
}

TEST_F(TrackListBoxTest, HeadersInBothThemesAreUpperCasedWithTheirWidthsAndDoNotSort)
{
    OVLookAndFeelLight light;
    for (juce::LookAndFeel* lookAndFeel : { static_cast<juce::LookAndFeel*>(theme.get()), static_cast<juce::LookAndFeel*>(&light) })
    {
        // Set before the table is built, so that its construction already happens under the theme
        // being tested.
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
        TrackListBox unsized(*tableCoreView, library, stationList, true);
        juce::TableHeaderComponent& header = unsized.getHeader();
        ASSERT_EQ(header.getNumColumns(true), 5);
        // The column ids have gaps, so they are paired with their captions here and visited by
        // index; index 3, for instance, is id 5.
        const std::vector<std::pair<int, std::string>> expected = {
            { 1, "" }, { 2, "LENGTH" }, { 3, "ARTIST" }, { 5, "SOURCE" }, { 8, "RECORDED" }
        };
        const int widths[] = { 180, 50, 120, 180, 100 };
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(header.getColumnIdOfIndex(static_cast<int>(i), true), expected[i].first);
            EXPECT_EQ(header.getColumnName(expected[i].first).toStdString(), expected[i].second);
            EXPECT_EQ(header.getColumnWidth(expected[i].first), widths[i]);
        }
        // Asking for 5 must give 30, the least width this column accepts.
        header.setColumnWidth(3, 5);
        EXPECT_EQ(header.getColumnWidth(3), 30);
        EXPECT_FALSE(header.isPopupMenuActive());
        EXPECT_EQ(unsized.getRowHeight(), OVLookAndFeelBase::of(unsized).getTableRowHeight());
        EXPECT_EQ(unsized.getHeaderHeight(), OVLookAndFeelBase::of(unsized).getTableHeaderHeight());

        // A click on a caption sorts nothing.
        unsized.setBounds(0, 0, 700, 300);
        // This takes an index and not an id, so 2 means the third column, ARTIST, which has id 3.
        const auto area = header.getColumnPosition(2);
        const juce::Point<float> at(static_cast<float>(area.getCentreX()), static_cast<float>(area.getCentreY()));
        const auto now = juce::Time::getCurrentTime();
        // A press and a release at the same point with a click count of 1 and no drag, which the
        // header takes as a plain click on the caption.
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &header, &header, now, at, now, 1, false);
        header.mouseDown(click);
        header.mouseUp(click);
        // Id 0 means that no column is sorted.
        EXPECT_EQ(header.getSortColumnId(), 0);
    }
    // light is a local object, so the default must point back to the fixture's theme before it is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(theme.get());
}

TEST_F(TrackListBoxTest, EachStateShowsItsIconsAndTooltipsAndAReusedCellKeepsNone)
{
    // A title's position is also its row, so refs[n] and the case for row n belong together. The
    // recording added below becomes row 12.
    const char* titles[] = { "Playing", "Exported", "Pinned", "Trimmed", "Unplayed", "Started", "Listened",
                             "Deleted", "DeletedWhy", "Duplicate", "PinnedDuplicate", "Plain" };
    for (const char* title : titles)
        record(station, stationList, "Band", title, 0.3);
    record(station, stationList, "Band", "Recording", 0.3, false);
    const Refs refs = refsOf(stationList);
    // Status 2 shows no icon, so every row starts out blank and then displays just the state given
    // to it below.
    for (const auto& ref : refs)
        mediaOf(ref).setPlayStatus(2);
    mediaOf(refs[1]).getTrack()->setAlreadyExported(true);
    dynamic_cast<TrackRef*>(refs[2].get())->setPinned(true);
    mediaOf(refs[3]).setTrimmed(true);
    mediaOf(refs[4]).setPlayStatus(0);
    mediaOf(refs[5]).setPlayStatus(1);
    mediaOf(refs[7]).setDeleted(true, "");
    mediaOf(refs[8]).setDeleted(true, "Too short");
    dynamic_cast<TrackRef*>(refs[9].get())->setIsDuplicateInTrackList(true);
    dynamic_cast<TrackRef*>(refs[10].get())->setIsDuplicateInTrackList(true);
    // This row is both a duplicate and pinned; the case for row 10 expects the pin to win and the
    // duplicate mark to stay hidden.
    dynamic_cast<TrackRef*>(refs[10].get())->setPinned(true);
    // The playing row is also unplayed, yet its case expects the playing icon alone, so playing
    // goes before the play status.
    mediaOf(refs[0]).setPlayStatus(0);
    // Duplicates are marked only while this option is on.
    Options::NoDuplicatesInPlaylists(true);
    // High enough for all thirteen rows to have cells at once; cell() is asked for each of them
    // below.
    host.setSize(720, 900);
    openTable(stationList);
    mixer->reportCurrentTrackRef(refs[0]);
    // The view learns of the playing track through the message loop, so the cells are refreshed
    // only after its entry has changed.
    ASSERT_TRUE(pumpUntil([&] { return table->getTrackView()->getEntry(0)->getIsPlaying(); }));
    table->updateContent();

    struct Case
    {
        int row;
        std::set<std::string> icons;
        const char* name;
        std::string tooltip;
    };
    const std::vector<Case> cases = {
        { 0, { "Playing" }, "Playing", "The track is currently playing" },
        { 1, { "Already Exported" }, "Already Exported", "The track has been exported already" },
        { 2, { "Pinned State" }, "Pinned State", "The track is pinned to this playlist" },
        { 3, { "Trimmed" }, "Trimmed", "The track was manually trimmed" },
        { 4, { "Play Status" }, "Play Status", "The track has not been played yet" },
        { 5, { "Play Status" }, "Play Status", "The track has been given a quick listen" },
        { 6, {}, nullptr, "" },
        { 7, { "Deleted State" }, "Deleted State", "The track is marked for deletion" },
        { 8, { "Deleted State" }, "Deleted State", "The track is marked for deletion. Too short." },
        { 9, { "Deleted State" }, "Deleted State", "The track will be removed from the playlist, it is a duplicate track" },
        { 10, { "Pinned State" }, "Pinned State", "The track is pinned to this playlist" },
        { 11, {}, nullptr, "" },
        { 12, {}, nullptr, "" },
    };
    for (const Case& c : cases)
    {
        // There is no title for row 12 in the array, so its index is limited to 11 and the
        // recording is traced under Plain.
        SCOPED_TRACE(titles[std::min(c.row, 11)]);
        TrackListCell* title = cell(c.row, 1);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(visibleIcons(*title), c.icons);
        // Searches the children by name for the one expected icon. Whether it is visible has
        // already been checked through the set.
        if (c.name != nullptr)
            for (auto* child : title->getChildren())
                if (child->getName() == c.name)
                    EXPECT_EQ(dynamic_cast<juce::Button*>(child)->getTooltip().toStdString(), c.tooltip);
        TrackListCell* length = cell(c.row, 2);
        ASSERT_NE(length, nullptr);
        // A recording has no final length yet: its cell shows the streaming icon and leaves the
        // text empty, while finished rows do the opposite.
        const bool recording = c.row == 12;
        EXPECT_EQ(visibleIcons(*length), recording ? std::set<std::string> { "Streaming State" } : std::set<std::string> {});
        EXPECT_EQ(length->getText().getButtonText().isEmpty(), recording);
        for (int column : { 3, 5, 8 })
            EXPECT_TRUE(visibleIcons(*cell(c.row, column)).empty());
    }
    EXPECT_EQ(cell(12, 2)->getStreaming().getTooltip(), "The track is currently streaming");
    // 14 pixels square, 4 from the left and centred in height; a cell 30 high, for example, would
    // put it at (30 - 14) / 2 = 8.
    EXPECT_EQ(cell(12, 2)->getStreaming().getBounds(), juce::Rectangle<int>(4, (cell(12, 2)->getHeight() - 14) / 2, 14, 14));
    EXPECT_EQ(cell(0, 1)->getPlaying().getRight(), cell(0, 1)->getWidth() - 3);

    // With the option off a duplicate shows nothing.
    Options::NoDuplicatesInPlaylists(false);
    // Changing the option does not redraw the cells here; they are refilled by this call.
    table->updateContent();
    EXPECT_TRUE(visibleIcons(*cell(9, 1)).empty());

    // Cells refilled for the plain row keep nothing of the rows they showed.
    Options::NoDuplicatesInPlaylists(true);
    table->updateContent();
    for (int earlierRow : { 0, 1, 2, 3, 5, 8, 9 })
    {
        TrackListCell* earlier = cell(earlierRow, 1);
        // Hands an existing cell back to the table for another row, as a list does when it
        // scrolls. Getting the same pointer back means it was reused, so each icon of the old row
        // has to be switched off.
        juce::Component* refilled = table->refreshComponentForCell(11, 1, false, earlier);
        ASSERT_EQ(refilled, earlier);
        EXPECT_TRUE(visibleIcons(*earlier).empty()) << earlierRow;
        EXPECT_EQ(earlier->getText().getButtonText(), "Plain");
        EXPECT_EQ(earlier->getRow(), 11);
    }
    // Rows run from 0 to 12, so 13 lies just past the end and gets no cell.
    EXPECT_EQ(table->refreshComponentForCell(13, 1, false, nullptr), nullptr);
    Options::NoDuplicatesInPlaylists(false);
}

TEST_F(TrackListBoxTest, DoubleClickAndReturnPlayTheRowAndATitleClickEditsThatReference)
{
    recordSongs("A", 3);
    openTable(stationList);
    const Refs refs = refsOf(stationList);

    table->cellDoubleClicked(1, 3, eventOn(*table));
    table->selectRow(2);
    table->returnKeyPressed(table->getLastRowSelected());
    // With three songs the rows are 0 to 2, so row 3 here and row 7 below lie outside and must not
    // start anything; exactly two calls remain.
    table->cellDoubleClicked(3, 1, eventOn(*table));
    table->returnKeyPressed(7);
    const auto& calls = playback->transport->trackRefCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ref, refs[1]);
    EXPECT_EQ(calls[1].ref, refs[2]);
    // Double click and Return must ask for playback with the same settings, so one loop checks
    // both calls.
    for (const auto& call : calls)
    {
        EXPECT_EQ(call.fadeIn, 0.5f);
        EXPECT_EQ(call.fadeOut, 0.0f);
        EXPECT_TRUE(call.play);
        EXPECT_EQ(call.frame, -1);
        EXPECT_FALSE(call.atEnd);
    }

    TrackListCell* title = cell(2, 1);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->getText().isClickable());
    // The click is delivered later by the message loop, hence the wait before the editor requests
    // are counted.
    title->getText().triggerClick();
    pumpUntil([&] { return !editors.edited.empty(); }, std::chrono::seconds(5));
    ASSERT_EQ(editors.edited.size(), 1u);
    EXPECT_EQ(editors.edited[0], Refs({ refs[2] }));
    EXPECT_FALSE(cell(2, 3)->getText().isClickable());
    // Both start as true, so a false afterwards can only come from the call. It means that the
    // text lets clicks through to the row beneath it.
    bool onSelf = true, onChildren = true;
    cell(2, 3)->getText().getInterceptsMouseClicks(onSelf, onChildren);
    EXPECT_FALSE(onSelf);
}

TEST_F(TrackListBoxTest, APopupClickOpensTheActionsForTheSelectionOnlyWhileTheTitleCellIsThere)
{
    recordSongs("A", 12);
    // Too low for twelve rows, so the last ones have no cells until the table is scrolled.
    host.setSize(720, 160);
    openTable(stationList);
    table->selectRow(4);
    // The last argument keeps the earlier selection, so rows 4 and 1 are selected together.
    table->selectRow(1, false, false);
    // Row 40 does not exist in a list of twelve.
    table->handlePopupMenu(40);
    pumpBriefly();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The table's engine root holds no library: the call-out needs the real one.
    TrackListBox real(*coreView, library, stationList, true);
    host.addAndMakeVisible(real);
    real.setBounds(host.getLocalBounds());
    real.setCurrent(station, library->createITrackView(*coreView, mixer));
    ASSERT_TRUE(pumpUntil([&] { return real.getNumRows() == 12; }));
    pumpBriefly();
    real.selectRow(2);
    real.selectRow(1, false, false);
    // Row 11 exists but lies outside the visible part, so it has no title cell for the call-out to
    // point at.
    real.handlePopupMenu(11);
    pumpBriefly();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    real.handlePopupMenu(1);
    ASSERT_TRUE(pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; },
                          std::chrono::seconds(10)));
    auto* callOut = dynamic_cast<juce::CallOutBox*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(callOut, nullptr);
    // Turns null when the component is deleted, so the wait below sees the call-out really go and
    // not merely lose its modal state.
    const juce::Component::SafePointer<juce::Component> open(callOut);
    callOut->dismiss();
    EXPECT_TRUE(pumpUntil([&] { return open == nullptr; }, std::chrono::seconds(10)));
    real.aboutToClose();
}

TEST_F(TrackListBoxTest, DeleteAsksForTheFinishedTracksAndYesRemovesThemFromListAndDatabase)
{
    record(station, stationList, "Band", "Keep", 0.3);
    record(station, stationList, "Band", "Gone", 0.3);
    record(station, stationList, "Band", "Live", 0.3, false);
    openTable(stationList);
    const Refs refs = refsOf(stationList);
    // Written down before the deletion, for the database query at the end.
    const std::string goneId = std::to_string(refs[1]->getTrackRefID());
    ModalAnswerer answers;

    // Only the recording selected: no question.
    table->selectRow(2);
    // The only selected track is still being recorded, so nothing is left to delete and no
    // question may appear.
    table->deleteKeyPressed(2);
    pumpBriefly();
    EXPECT_EQ(answers.count(), 0u);

    table->selectRow(1);
    table->selectRow(2, false, false);
    // The answer is prepared first, because the call below returns only after the question has
    // been answered.
    answers.pressNext("No");
    table->deleteKeyPressed(2);
    ASSERT_EQ(answers.count(), 1u);
    const auto shown = answers.shown()[0];
    EXPECT_EQ(shown.title, "Remove");
    // Two rows are selected, but the question names only the finished track.
    EXPECT_EQ(shown.message, "Do you really want to delete Gone - Band?");
    EXPECT_EQ(shown.buttons, names({ "Yes", "No" }));
    EXPECT_EQ(table->getNumSelectedRows(), 2);
    EXPECT_TRUE(table->hasKeyboardFocus(true));
    EXPECT_EQ(table->getNumRows(), 3);

    // The box ends with 0 and without a button being pressed; this must count as a refusal and
    // keep the selection.
    answers.answerNext(0);
    table->deleteKeyPressed(2);
    ASSERT_EQ(answers.count(), 2u);
    EXPECT_EQ(table->getNumSelectedRows(), 2);

    answers.pressNext("Yes");
    table->deleteKeyPressed(2);
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 2; }));
    // Live was selected as well and stays, because its recording is not finished.
    EXPECT_EQ(rowTitles(), names({ "Keep", "Live" }));
    // The row leaves the table before the database has necessarily been written, so this waits
    // separately for the record to go.
    EXPECT_TRUE(pumpUntil([&] { return column("SELECT COUNT(*) FROM TrackRef WHERE TrackRefID = " + goneId)[0] == "0"; }));
    EXPECT_EQ(table->getNumSelectedRows(), 0);
}

TEST_F(TrackListBoxTest, EscapeInTheQuestionKeepsTheSelection)
{
    recordSongs("A", 2);
    openTable(stationList);
    table->selectRow(0);
    table->selectRow(1, false, false);
    // The alert's Escape key is the "No" button's shortcut.
    ModalReply escape(0, [](juce::Component& alert)
                      { alert.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); });
    table->deleteKeyPressed(1);
    // The question has come and gone by the time the delete call returns, so it can be counted
    // without pumping.
    EXPECT_EQ(escape.seen, 1);
    EXPECT_EQ(table->getNumSelectedRows(), 2);
    EXPECT_EQ(table->getNumRows(), 2);
    EXPECT_TRUE(table->hasKeyboardFocus(true));
}

// Each case drops rows on a fresh playlist holding 0 to 4. Dragging 1 and 3 onto row 0 puts them
// right behind it, giving 0, 1, 3, 2, 4; below the rows they go to the end, giving 0, 2, 4, 1, 3.
// A target row that is itself being dragged must not upset the order.
TEST_F(TrackListBoxTest, DropsOnAPlaylistKeepTheDraggedOrder)
{
    recordSongs("", 5);
    const Refs stored = refsOf(stationList);
    struct Case
    {
        const char* what;
        std::vector<int> dragged;
        int dropRow; // -1: below the rows
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        { "on A", { 1, 3 }, 0, names({ "0", "1", "3", "2", "4" }) },
        { "below the rows", { 1, 3 }, -1, names({ "0", "2", "4", "1", "3" }) },
        { "on B, one of the dragged", { 1, 3 }, 1, names({ "0", "1", "3", "2", "4" }) },
        { "on A with A dragged", { 0, 1 }, 0, names({ "0", "1", "2", "3", "4" }) },
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new playlist for every case, because the drop before has already changed the order of
        // the last one.
        const auto list = playlistOf(stored, "Mix " + std::to_string(++n));
        openTable(list);
        // These are the references of the playlist itself and not those of the station, so the
        // drop moves rows instead of adding tracks.
        const Refs rows = refsOf(list);
        Refs dragged;
        for (int index : c.dragged)
            dragged.push_back(rows[static_cast<size_t>(index)]);
        // For -1 the point lies 5 pixels above the lower edge of the table, in the empty space
        // under the five rows.
        const int y = c.dropRow >= 0 ? rowCentre(*table, c.dropRow) : table->getHeight() - 5;
        const juce::DragAndDropTarget::SourceDetails details(payload(dragged), &host, { 60, y });
        table->itemDragEnter(details);
        // Below the rows the marker goes to the last row, 4, since that is the one the tracks will
        // follow.
        EXPECT_EQ(table->getTargetRow(), c.dropRow >= 0 ? c.dropRow : 4);
        table->itemDropped(details);
        EXPECT_EQ(table->getTargetRow(), -1);
        // The result is not checked here; the comparison below prints both orders if they differ.
        // The short pump in between lets a late change still count.
        pumpUntil([&] { return storedTitles(list) == c.expected; }, std::chrono::seconds(10));
        pumpBriefly();
        EXPECT_EQ(storedTitles(list), c.expected);
        // A move must leave the number of tracks at 5, with nothing doubled or lost.
        EXPECT_EQ(list->getCount(), 5);
    }
}

TEST_F(TrackListBoxTest, DragsCarryTheSelectionOnlyWhenAllowedAndForeignPayloadsAreRefused)
{
    recordSongs("", 3);
    const Refs stored = refsOf(stationList);
    openTable(stationList);
    table->selectRow(2);
    table->selectRow(0, false, false);
    const juce::var description = table->getDragSourceDescription(table->getSelectedRows());
    auto* data = juce::DragAndDropData::fromDescription(description);
    ASSERT_NE(data, nullptr);
    Refs carried;
    ASSERT_TRUE(data->find(&carried));
    // Row 2 was selected before row 0, but the payload lists them in row order.
    EXPECT_EQ(carried, Refs({ stored[0], stored[2] }));
    juce::Component* from = nullptr;
    // The payload also names the table it came from.
    EXPECT_TRUE(data->find(&from));
    EXPECT_EQ(from, table.get());

    // The now-playing list's payload: references and the list it came from.
    juce::Component nowPlaying;
    auto* listPayload = new juce::DragAndDropData();
    listPayload->add(Refs({ stored[1] }));
    listPayload->add(&nowPlaying);
    EXPECT_TRUE(table->isInterestedInDragSource({ juce::var(listPayload), &nowPlaying, { 5, 5 } }));
    auto* sourcePayload = new juce::DragAndDropData();
    sourcePayload->add(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
    // This payload holds a source and no track references, so the table has nothing to insert.
    EXPECT_FALSE(table->isInterestedInDragSource({ juce::var(sourcePayload), &nowPlaying, { 5, 5 } }));
    EXPECT_FALSE(table->isInterestedInDragSource({ juce::var("text"), &nowPlaying, { 5, 5 } }));

    // With false the list may not be changed by dragging: the table neither offers a payload nor
    // accepts one.
    openTable(stationList, false);
    table->selectRow(1);
    EXPECT_TRUE(table->getDragSourceDescription(table->getSelectedRows()).isVoid());
    EXPECT_FALSE(table->isInterestedInDragSource({ payload({ stored[0] }), &host, { 5, 5 } }));
    // Drops anyway, past the refusal above, to show that the drop itself leaves the stored order
    // alone.
    drop({ stored[0] }, rowCentre(*table, 2));
    pumpBriefly();
    EXPECT_EQ(storedTitles(stationList), names({ "0", "1", "2" }));
}

TEST_F(TrackListBoxTest, AnEmptyListShowsNoMarkerButTakesTheDrop)
{
    recordSongs("", 2);
    const Refs stored = refsOf(stationList);
    const auto empty = playlistOf({}, "Empty");
    openTable(empty);
    const juce::DragAndDropTarget::SourceDetails details(payload(stored), &host, { 60, 100 });
    table->itemDragEnter(details);
    // There is no row that could carry the marker, so it stays at -1 although the drop will be
    // taken.
    EXPECT_EQ(table->getTargetRow(), -1);
    table->itemDropped(details);
    ASSERT_TRUE(pumpUntil([&] { return empty->getCount() == 2; }));
    EXPECT_EQ(storedTitles(empty), names({ "0", "1" }));
    EXPECT_TRUE(pumpUntil([&] { return table->getNumRows() == 2; }));
}

TEST_F(TrackListBoxTest, ARefreshKeepsTheSameTracksSelectedAndFilteredOnesLoseTheirSelection)
{
    for (const char* title : { "Delta", "Alpha", "Charlie", "Bravo" })
        record(station, stationList, "Band", title, 0.3);
    openTable(stationList);
    // The view calls a new ordering a reset; here its refreshes reach the table as plain ones.
    struct PlainRefreshes : ITrackView::Listener
    {
        // Passes each refresh on as a plain one, whatever the view says, because a reset would
        // clear the selection this test wants to follow.
        void onTrackViewRefresh(bool) override { table->onTrackViewRefresh(false); }
        void onTrackViewUpdateRows(std::vector<int> rows) override { table->onTrackViewUpdateRows(rows); }
        void onTrackViewShowRow(int row) override { table->onTrackViewShowRow(row); }
        TrackListBox* table = nullptr;
    } plain;
    plain.table = table.get();
    auto view = table->getTrackView();
    view->setListener(&plain);
    // Rows 0 and 2 are Delta and Charlie in the order of recording.
    table->selectRow(0);
    table->selectRow(2, false, false);
    view->filterAndSort("", false, TrackRefColumn::title, true);
    ASSERT_TRUE(pumpUntil([&] { return rowTitles() == names({ "Alpha", "Bravo", "Charlie", "Delta" }); }));
    std::vector<int> selected;
    for (int row = 0; row < table->getNumRows(); ++row)
        if (table->isRowSelected(row))
            selected.push_back(row);
    // Sorted by title the list is Alpha, Bravo, Charlie, Delta, so the two selected tracks must
    // now be rows 2 and 3. Remembered row numbers would have given 0 and 2.
    EXPECT_EQ(selected, std::vector<int>({ 2, 3 }));

    view->filterAndSort("Del", false, TrackRefColumn::title, true);
    ASSERT_TRUE(pumpUntil([&] { return rowTitles() == names({ "Delta" }); }));
    // Charlie is filtered out and its selection goes with it; Delta stays selected although it
    // moved from row 3 to row 0.
    EXPECT_EQ(table->getNumSelectedRows(), 1);
    EXPECT_TRUE(table->isRowSelected(0));

    // A reset keeps nothing selected.
    view->setListener(table.get());
    table->onTrackViewRefresh(true);
    EXPECT_EQ(table->getNumSelectedRows(), 0);
}

TEST_F(TrackListBoxTest, TheSearchBarFiltersOnEveryKeyAndCancelRestoresTheList)
{
    for (const char* title : { "Morning", "Evening", "Noon" })
        record(station, stationList, "Band", title, 0.3);
    openTable(stationList);
    const auto noon = refsOf(stationList)[2];
    table->getTrackView()->setPin({ noon }, true);
    ASSERT_TRUE(pumpUntil([&] { return noon->getPinned(); }, std::chrono::seconds(10)));
    TrackListSearchPanel& search = table->getSearchPanel();
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(table->getTracksHeader().isVisible());
    EXPECT_EQ(table->getTracksHeader().getTrackCounter().getNumberOfTracks(), 3);
    // Nothing from the list is playing, which the counter shows as 0.
    EXPECT_EQ(table->getTracksHeader().getTrackCounter().getCurrentTrackNumber(), 0);
    // The panel with the counter and the search button covers exactly the first column's caption.
    EXPECT_EQ(table->getTracksHeader().getBounds(), table->getHeader().getColumnPosition(0));

    table->getTracksHeader().getSearchButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return search.isVisible(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(table->getTracksHeader().isVisible());
    EXPECT_TRUE(search.getTextField().hasKeyboardFocus(true));

    search.getTextField().insertTextAtCaret("n");
    // All three titles contain an n, so the rows would not change; the filter text itself shows
    // that the first key already had an effect.
    ASSERT_TRUE(pumpUntil([&] { return table->getTrackView()->getFilterBy() == "n"; }, std::chrono::seconds(10)));
    search.getTextField().insertTextAtCaret("i");
    // Morning and Evening contain "ni", Noon does not.
    ASSERT_TRUE(pumpUntil([&] { return rowTitles() == names({ "Morning", "Evening" }); }, std::chrono::seconds(10)));
    EXPECT_EQ(table->getTrackView()->getFilterBy(), "ni");

    // The second argument sends the change notice, so clearing the field counts as an edit and
    // brings all rows back.
    search.getTextField().setText({}, true);
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 3; }, std::chrono::seconds(10)));
    search.getPinnedButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return rowTitles() == names({ "Noon" }); }, std::chrono::seconds(10)));
    EXPECT_TRUE(table->getTrackView()->getPinnedOnly());
    EXPECT_EQ(table->getTrackView()->getFilterBy(), "");

    search.getCancelButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return !search.isVisible(); }, std::chrono::seconds(5)));
    // Cancel has to undo the pinned filter as well as the text; otherwise the list would stay
    // shortened with no search bar to show why.
    EXPECT_FALSE(table->getTrackView()->getPinnedOnly());
    EXPECT_EQ(table->getTrackView()->getFilterBy(), "");
    EXPECT_FALSE(search.getPinnedButton().getToggleState());
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(table->getTracksHeader().isVisible());

    // Binding a view ends a search.
    table->showSearch();
    // The new view is bound without pumping in between, so the text just typed must not find its
    // way into it.
    search.getTextField().insertTextAtCaret("Noon");
    table->setCurrent(station, library->createITrackView(*tableCoreView, mixer));
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(search.getTextField().isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 3; }, std::chrono::seconds(10)));
}

TEST_F(TrackListBoxTest, EscapeInTheSearchFieldEndsTheSearchAndTheCounterFollowsThePlayingRow)
{
    for (const char* title : { "One", "Two" })
        record(station, stationList, "Band", title, 0.3);
    openTable(stationList);
    TrackListSearchPanel& search = table->getSearchPanel();
    table->showSearch();
    search.getTextField().insertTextAtCaret("Two");
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 1; }, std::chrono::seconds(10)));
    search.getTextField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return !search.isVisible(); }, std::chrono::seconds(5)));
    EXPECT_EQ(table->getTrackView()->getFilterBy(), "");
    ASSERT_TRUE(pumpUntil([&] { return table->getNumRows() == 2; }, std::chrono::seconds(10)));

    mixer->reportCurrentTrackRef(refsOf(stationList)[1]);
    // The counter starts at 1, so the reference at index 1 is shown as track 2.
    ASSERT_TRUE(pumpUntil([&] { return table->getTracksHeader().getTrackCounter().getCurrentTrackNumber() == 2; },
                          std::chrono::seconds(10)));
    table->setSearchButtonVisible(false);
    EXPECT_FALSE(table->getTracksHeader().getSearchButton().isVisible());
}

} // namespace
} // namespace oc::test

namespace oc::test
{
namespace
{

// A station page with its real table in the dark theme, each row in another state, saved for looking at.
class TrackTablePicture : public TrackTableFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The base class's function is hidden by this one and has to be called by hand.
        TrackTableFixture::SetUpTestSuite();
        runHome() = juce::String(std::getenv("HOME"));
    }
    static juce::String& runHome()
    {
        // A static inside the function is created on first use, which avoids depending on the
        // order in which global objects are set up.
        static juce::String home;
        return home;
    }
};

TEST_F(TrackTablePicture, AStationPageWhoseTableShowsEveryIcon)
{
    station->Description("Late night jazz and soul");
    station->setGenres("Jazz, Soul");
    station->Format(FeedFormat::MP3);
    station->Bitrate(128);
    for (const char* title : { "Now Playing", "Exported Once", "Pinned Here", "Trimmed Tail", "Quick Listen",
                               "Not Played", "Marked Short", "Repeated" })
        record(station, stationList, "Band", title, 0.3);
    record(station, stationList, "Band", "Still Recording", 0.3, false);
    const Refs refs = refsOf(stationList);
    // As in the icon test, status 2 leaves a row blank, so each row shows just the state it is
    // given afterwards.
    for (const auto& ref : refs)
        mediaOf(ref).setPlayStatus(2);
    mediaOf(refs[1]).getTrack()->setAlreadyExported(true);
    dynamic_cast<TrackRef*>(refs[2].get())->setPinned(true);
    mediaOf(refs[3]).setTrimmed(true);
    mediaOf(refs[4]).setPlayStatus(1);
    mediaOf(refs[5]).setPlayStatus(0);
    mediaOf(refs[6]).setDeleted(true, "Too short");
    dynamic_cast<TrackRef*>(refs[7].get())->setIsDuplicateInTrackList(true);
    Options::NoDuplicatesInPlaylists(true);

    host.setSize(900, 620);
    InternetRadioPanel page(*coreView, station, stationList);
    host.addAndMakeVisible(page);
    page.setBounds(host.getLocalBounds());
    // The page's own view follows the real mixer, which plays nothing here.
    page.getTrackTable()->setCurrent(station, library->createITrackView(*coreView, mixer));
    // The page hands out its table through a more general type. A cast to a reference throws if
    // the type does not match, so there is no null to check.
    auto& table = dynamic_cast<TrackTableHolder&>(*page.getTrackTable()).getTable();
    // Eight finished songs and one recording make nine rows.
    ASSERT_TRUE(pumpUntil([&] { return table.getNumRows() == 9; }));
    mixer->reportCurrentTrackRef(refs[0]);
    ASSERT_TRUE(pumpUntil([&] { return table.getTrackView()->getEntry(0)->getIsPlaying(); }));
    // Puts one selected row into the picture beside the playing one.
    table.selectRow(4);
    juce::Component* logo = nullptr;
    for (auto* child : page.getChildren())
        if (child->getName() == "Logo Image")
            logo = child;
    ASSERT_NE(logo, nullptr);
    // The placeholder arrives later; without this wait the picture could show an empty space where
    // the logo belongs.
    EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<HttpImageComponent*>(logo)->getPlaceholder() != nullptr; },
                          std::chrono::seconds(20)));
    table.updateContent();
    pumpBriefly();

    const juce::Image image = host.createComponentSnapshot(host.getLocalBounds());
    // The folder lies beside the home directory noted at suite set-up, not inside it.
    const juce::File folder = juce::File(runHome()).getSiblingFile("ui-snapshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("track_table_station_dark.png");
    // FileOutputStream opens an existing file at its end, so without this the new picture would be
    // written behind the old one.
    file.deleteFile();
    {
        // The inner scope closes the stream and writes out its buffer before the file is checked.
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
    // The page is a local object and has to be told to close before it is destroyed.
    page.aboutToClose();
    Options::NoDuplicatesInPlaylists(false);
}

} // namespace
} // namespace oc::test
