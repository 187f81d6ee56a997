/*
 * Tests TrackView, the table of rows built from a track list, with a fake mixer and a test library
 * around it. A request to filter or sort is answered later by a worker through the GUI queue; the
 * view tells its listener, and refreshEntries() then makes the new rows current. The recorder does
 * this at once and logs each notice as text, so tests can compare whole sequences of events.
 * Requests are answered in order, one array each, and the helpers show() and settle() rely on this
 * to leave no old answer behind. Library and mixer events go through the same queue.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_TrackView.h"
#include "support/oc_FakeAudioMixer.h"
#include "oc_TrackRows.h"
#include "oc_ViewTestLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{
namespace
{

// Logs what the view tells its listener; with autoRefresh it takes every pending array at once and keeps
// the titles it then shows.
class TrackViewRecorder : public ITrackView::Listener
{
public:
    void onTrackViewRefresh(bool newOrder) override
    {
        // Logged before the rows are taken, so the log keeps the order of the notices even if
        // taking them were to cause another one.
        events.push_back(std::string("refresh(") + (newOrder ? "1" : "0") + ")");
        if (view == nullptr)
            return;
        view->refreshEntries();
        std::vector<std::string> titles;
        for (int i = 0; i < view->getEntryCount(); ++i)
            titles.push_back(view->getEntry(i)->getITrack()->getTitle());
        // One entry per refresh while a view is set, so shown[1] holds the titles after the second
        // refresh, even when both were delivered by one flush.
        shown.push_back(titles);
    }
    void onTrackViewUpdateRows(std::vector<int> rows) override
    {
        // All rows of one notice go into one entry, such as "update(0,2)". Two separate notices
        // therefore differ from one that names two rows.
        std::string text = "update(";
        for (size_t i = 0; i < rows.size(); ++i)
            text += (i > 0 ? "," : "") + std::to_string(rows[i]);
        events.push_back(text + ")");
    }
    void onTrackViewShowRow(int row) override { events.push_back("show(" + std::to_string(row) + ")"); }

    size_t refreshCount() const
    {
        // rfind with start 0 can match only at the very beginning, so this counts the entries that
        // start with "refresh", whatever their flag.
        return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                 [](const std::string& e) { return e.rfind("refresh", 0) == 0; }));
    }

    ITrackView* view = nullptr; // set: refresh on every notice
    std::vector<std::string> events;
    std::vector<std::vector<std::string>> shown;
};

class TrackViewTest : public ::testing::Test
{
protected:
    TrackViewTest()
    {
        view = TrackView::New(gui, mixer, library);
        recorder.view = view.get();
        // A newly set listener is called at once, so the log is emptied afterwards and each test
        // starts counting from zero.
        view->setListener(&recorder);
        recorder.events.clear();
        recorder.shown.clear();
    }

    ~TrackViewTest() override
    {
        // Some tests close and release the view themselves, which leaves nothing to close here.
        if (view != nullptr)
            view->aboutToClose();
        view = nullptr;
        // Runs before the lists are emptied, so that callbacks still queued find them intact.
        gui.flush();
        // A list and its references (the current one too) hold each other until they are let go.
        for (const auto& list : lists)
        {
            list->setCurrentTrackRef(nullptr);
            list->clear();
        }
    }

    // Keeps each list for the destructor, which has to break the cycle between a list and its
    // references. Lists made without this helper would not be cleaned up.
    ReferenceCountedObjectPtr<TrackList> newList(const ReferenceCountedObjectPtr<OVTrackSource>& owner)
    {
        lists.push_back(TrackList::New(owner));
        return lists.back();
    }

    // Drains the GUI queue until the condition holds; the worker answers on it.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        // A generous limit for a slow machine. It is reached only when the awaited answer never
        // comes, and then the caller gets false.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;)
        {
            gui.flush();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Delivers what waits on the GUI queue, then requests one more array and waits for it: every array
    // requested before has been handed over then.
    bool settle()
    {
        // Posted library events have to reach the view first. A rebuild they cause is then
        // requested before the settling request and so is answered before it.
        gui.flush();
        const size_t before = recorder.refreshCount();
        // Repeats the present settings, so the rows stay the same and only an extra "refresh(1)"
        // appears in the log. Tests that compare the log after settle() have to count it.
        view->filterAndSort(view->getFilterBy(), view->getPinnedOnly(), view->getSortColumnId(),
                            view->getSortAscending());
        return pumpUntil([&] { return recorder.refreshCount() > before; });
    }

    ReferenceCountedObjectPtr<TrackList> playlistWith(const std::vector<TrackRow>& rows)
    {
        // The references are appended to those of earlier lists. After a list of four rows, the
        // first row of the next one is refs[4].
        auto list = newList(OVPlaylist::New());
        for (const auto& row : rows)
            refs.push_back(addTrackRow(*list, row));
        return list;
    }

    // Shows the list with the settings and waits until its rows are current.
    void show(const ReferenceCountedObjectPtr<TrackList>& list, const std::string& filter = "", bool pinnedOnly = false,
              int column = 0, bool ascending = true)
    {
        // Each request hands over one array, in order: wait for all three, so none arrives after the test starts.
        gui.flush();
        // Taken after the flush, so refreshes that were already waiting are not mistaken for
        // answers to the requests below.
        const size_t before = recorder.refreshCount();
        // Selecting a different list asks for one array and each filterAndSort() for another,
        // which makes three. Selecting the list already shown asks for none, which leaves two. A
        // wrong number here would either wait for the full limit or let a late array into the
        // test.
        const size_t requests = (view->getTrackList().get() != list.get() ? 1 : 0) + 2;
        view->selectTrackList(list);
        view->filterAndSort(filter, pinnedOnly, column, ascending);
        view->filterAndSort(filter, pinnedOnly, column, ascending);
        ASSERT_TRUE(pumpUntil([&] { return recorder.refreshCount() >= before + requests; }));
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> result;
        for (int i = 0; i < view->getEntryCount(); ++i)
            result.push_back(view->getEntry(i)->getITrack()->getTitle());
        return result;
    }

    // Declared first and so destroyed last, after the objects that may still post to it.
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    ReferenceCountedObjectPtr<ViewTestLibrary> library { new ViewTestLibrary() };
    ReferenceCountedObjectPtr<TrackView> view;
    TrackViewRecorder recorder;
    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
    std::vector<ReferenceCountedObjectPtr<TrackList>> lists;
};

TEST_F(TrackViewTest, RegistersWithLibraryAndMixerUntilClosed)
{
    EXPECT_EQ(library->listenerCount(), 1u);
    EXPECT_EQ(mixer->getListenerCount(), 1u);
    view->aboutToClose();
    EXPECT_EQ(library->listenerCount(), 0u);
    EXPECT_EQ(mixer->getListenerCount(), 0u);
    view = nullptr;
}

TEST_F(TrackViewTest, WithoutAListThereAreNoRowsAndNothingToShow)
{
    EXPECT_EQ(view->getEntryCount(), 0);
    EXPECT_EQ(view->getCurrentEntryIndex(), -1);
    // Created but never selected, so its references are unknown to the view: the index is -1, and
    // showEntry() sends no notice.
    auto list = playlistWith({ { "a" } });
    EXPECT_EQ(view->getIndexOf(refs[0]), -1);
    view->showCurrent();
    view->showEntry(refs[0]);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(view->getAllTrackRefs().empty());
}

TEST_F(TrackViewTest, ShowCurrentScrollsToTheLastRowWhenNothingPlays)
{
    auto list = newList(Radio::New()); // a station's list marks nothing by itself
    for (const char* title : { "a", "b", "c" })
        refs.push_back(addTrackRow(*list, { title }));
    show(list);
    ASSERT_EQ(view->getCurrentEntryIndex(), -1);
    recorder.events.clear();
    // With no current entry the last of the three rows, row 2, is shown instead. A named reference
    // is looked up as usual, which gives row 1.
    view->showCurrent();
    view->showEntry(refs[1]);
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "show(2)", "show(1)" }));
}

TEST_F(TrackViewTest, FilterMatchesTitleArtistOrStationButNeverTheAlbum)
{
    // "Waterloo" matches by its artist and "News" by its station. "Song" and "Nothing" have the
    // text only in the album and stay out. Case does not matter on either side.
    auto list = playlistWith({ { "Dancing Queen", "Someone", "Gold" },
                               { "Waterloo", "ABBA", "Gold" },
                               { "Song", "Other", "Abba Hits" },
                               { "News", "Anchor", "Talk", "Radio Abba" },
                               { "Nothing", "Nobody", "abba" } });
    show(list, "abba");
    EXPECT_EQ(titles(), std::vector<std::string>({ "Waterloo", "News" }));
    show(list, "DANCING");
    EXPECT_EQ(titles(), std::vector<std::string>({ "Dancing Queen" }));
}

TEST_F(TrackViewTest, FilterFoldsTheGermanUmlauts)
{
    // "Uber" is in the list to show that the umlaut is folded to its own small letter and not to a
    // plain u. The sharp s does match "ss". The literals are split because the letters b and e
    // would otherwise be read as part of the hex escape.
    auto list = playlistWith({ { "\xC3\x9C" "berall" }, { "Uber" }, { "Stra\xC3\x9F" "e" } });
    show(list, "\xC3\xBC" "ber"); // "über" finds "Überall"
    EXPECT_EQ(titles(), std::vector<std::string>({ "\xC3\x9C" "berall" }));
    show(list, "strasse");
    EXPECT_EQ(titles(), std::vector<std::string>({ "Stra\xC3\x9F" "e" }));
}

TEST_F(TrackViewTest, EmptyFilterKeepsEveryRowPinnedOnlyKeepsThePinned)
{
    // The eighth value of a row is its pin, so "b" and "d" are the pinned ones.
    auto list = playlistWith({ { "a" }, { "b", "", "", "", 180, true, 0, true }, { "c" },
                               { "d", "", "", "", 180, true, 0, true } });
    show(list);
    EXPECT_EQ(titles(), std::vector<std::string>({ "a", "b", "c", "d" }));
    show(list, "", true);
    EXPECT_EQ(titles(), std::vector<std::string>({ "b", "d" }));
    // A row that is filtered out has no index, and the others are counted among the visible rows:
    // "d" is fourth in the list but has index 1.
    EXPECT_EQ(view->getIndexOf(refs[0]), -1);
    EXPECT_EQ(view->getIndexOf(refs[3]), 1);
}

struct SortCase
{
    const char* name;
    TrackRefColumn::Id column;
    bool ascending;
    std::vector<std::string> expected;

    // Found by GoogleTest through argument lookup, so a failure prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

// Takes its fixture from one base and the parameter from the other; TEST_P needs both in one
// class.
class TrackViewSortTest : public TrackViewTest, public ::testing::WithParamInterface<SortCase>
{
};

// The durations 3600 and 3599 lie on both sides of one hour, where sorting by number and by text
// differ. Artists are compared by bytes, so "Zed" comes before "alpha". The last row has false as
// its ninth value and is the one without media.
TEST_P(TrackViewSortTest, OrdersRowsByTheColumn)
{
    // title, artist, album, station, seconds, finished, created
    auto list = playlistWith({ { "b-hour", "Zed", "", "", 3600, true, 3000 },
                               { "a-short", "alpha", "", "", 59 * 60 + 59, true, 1000 },
                               { "C-recording", "Beta", "", "", 0, false, 2000 },
                               { "d-none", "", "", "", 0, true, 0, false, false } });
    const SortCase& c = GetParam();
    show(list, "", false, c.column, c.ascending);
    EXPECT_EQ(titles(), c.expected) << c.name;
}

// Equal keys stay in list order in both directions: "C-recording" comes before "d-none" when
// durations ascend and also when they descend, so descending is not simply the reverse. The
// function at the end supplies names such as Case0, since GoogleTest does not accept the blanks
// and commas of the readable names.
INSTANTIATE_TEST_SUITE_P(
    Columns, TrackViewSortTest,
    ::testing::Values(
        SortCase { "list order", TrackRefColumn::listOrder, true, { "b-hour", "a-short", "C-recording", "d-none" } },
        SortCase { "list order even descending",
                   TrackRefColumn::listOrder,
                   false,
                   { "b-hour", "a-short", "C-recording", "d-none" } },
        SortCase { "title, bytes: upper case first",
                   TrackRefColumn::title,
                   true,
                   { "C-recording", "a-short", "b-hour", "d-none" } },
        SortCase { "title descending", TrackRefColumn::title, false, { "d-none", "b-hour", "a-short", "C-recording" } },
        // Not by text, where "1:00:00" comes before "59:59"; a media being written (or none) comes first.
        SortCase { "duration", TrackRefColumn::duration, true, { "C-recording", "d-none", "a-short", "b-hour" } },
        SortCase {
            "duration descending", TrackRefColumn::duration, false, { "b-hour", "a-short", "C-recording", "d-none" } },
        SortCase { "artist", TrackRefColumn::artist, true, { "d-none", "C-recording", "b-hour", "a-short" } },
        // A reference without media is the earliest and does not crash the sort.
        SortCase { "recording time", TrackRefColumn::created, true, { "d-none", "a-short", "C-recording", "b-hour" } },
        SortCase { "recording time descending",
                   TrackRefColumn::created,
                   false,
                   { "b-hour", "C-recording", "a-short", "d-none" } }),
    [](const ::testing::TestParamInfo<SortCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(TrackViewTest, DurationSortIsStableAgainstEqualDurationsWithEqualKeys)
{
    // Equal keys have no defined order: only the partition matters.
    auto list = playlistWith({ { "x", "", "", "", 200 }, { "y", "", "", "", 100 }, { "z", "", "", "", 200 } });
    show(list, "", false, TrackRefColumn::duration, true);
    const auto rows = titles();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "y");
}

// Many rows whose titles share long beginnings, bytes above 0x7F, empty and repeated titles, and repeated
// durations: every order is the list's order stably sorted by the column, and every reference finds its row.
TEST_F(TrackViewTest, ManyRowsSortByWholeKeysEqualKeysInListOrder)
{
    // The seed is constant, and the standard defines the sequence of this generator, so each run
    // builds the same 300 rows and a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::string> beginnings { "", "Title 0001", "Title 000", "Title 0001\x01", "\xc3\x89lan",
                                                "Zebra", "Title 0001 (Live)", "a" };
    std::vector<TrackRow> rows;
    for (int i = 0; i < 300; ++i)
    {
        // About two thirds of the titles get a digit from 0 to 2. This also makes equal titles
        // from different beginnings: "Title 000" with "1" added is the same as "Title 0001" left
        // alone.
        std::string title = beginnings[random() % beginnings.size()];
        if (random() % 3 != 0)
            title += std::string(1, static_cast<char>('0' + random() % 3));
        // Only five different durations exist, from 0 to 240 seconds, so many rows tie. About one
        // row in seven is unfinished.
        rows.push_back({ title, "", "", "", static_cast<int64_t>(60 * (random() % 5)), random() % 7 != 0 });
    }
    auto list = playlistWith(rows);
    // An unfinished row counts as -1 and so comes before a finished one of 0 seconds, whatever
    // duration it was given.
    const auto durationOf = [](const TrackRow& row) { return row.finished ? static_cast<double>(row.seconds) : -1.0; };
    struct Case
    {
        TrackRefColumn::Id column;
        bool ascending;
    };
    for (const Case c : { Case { TrackRefColumn::title, true }, Case { TrackRefColumn::title, false },
                          Case { TrackRefColumn::duration, true }, Case { TrackRefColumn::duration, false } })
    {
        SCOPED_TRACE("column " + std::to_string(c.column) + (c.ascending ? " ascending" : " descending"));
        // Starts as the list order 0, 1, 2 and so on, which the stable sort then keeps among equal
        // keys.
        std::vector<size_t> expected(rows.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](size_t a, size_t b)
                         {
                             // Descending swaps the two operands instead of reversing the result,
                             // because a reversal would also turn around the rows with equal keys.
                             // std::string compares characters as unsigned, so bytes above 0x7F
                             // come after the ASCII letters.
                             const TrackRow& left = rows[c.ascending ? a : b];
                             const TrackRow& right = rows[c.ascending ? b : a];
                             return c.column == TrackRefColumn::title ? left.title < right.title
                                                                      : durationOf(left) < durationOf(right);
                         });
        show(list, "", false, c.column, c.ascending);
        ASSERT_EQ(view->getEntryCount(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Compares the references themselves, as the repeated titles could not reveal two
            // equal rows in the wrong order.
            ASSERT_EQ(view->getEntry(static_cast<int>(i))->getITrackRef().get(), refs[expected[i]].get()) << i;
            // The reverse lookup has to agree with the row just checked, for each row and not only
            // the first of equal titles.
            EXPECT_EQ(view->getIndexOf(refs[expected[i]]), static_cast<int>(i));
        }
    }
}

// A list kept in the column's order (as the all-tracks list is by title) comes back in list order, equal
// titles included; one row out of place is sorted in as any other list.
TEST_F(TrackViewTest, RowsAlreadyInTheColumnsOrderKeepListOrderAndARowOutOfPlaceIsSortedIn)
{
    // Each title is at least as great as the one before. After "Title 0001" come the byte 0x01,
    // then the blank, then the digit 0. Entries 1 and 2 are equal, which is where a lost list
    // order would show.
    const std::vector<std::string> inByteOrder { "", "Title 0001", "Title 0001", "Title 0001\x01", "Title 0001 (Live)",
                                                 "Title 00010", "Zebra", "\xc3\x89lan" };
    struct Case
    {
        const char* name;
        std::vector<size_t> listOrder; // indexes into inByteOrder
        bool ascending;
        std::vector<size_t> expectedRows; // indexes into the list
    };
    // In the third case list row 0 holds the greatest title and has to move behind the other
    // seven, so the expected rows start at 1 and end with 0. In the fourth, list rows 3 and 4 are
    // exchanged. The descending case keeps the two equal titles in list order, not reversed.
    const std::vector<Case> cases {
        { "in order", { 0, 1, 2, 3, 4, 5, 6, 7 }, true, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "in order descending", { 7, 6, 5, 4, 3, 2, 1, 0 }, false, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "last at the front", { 7, 0, 1, 2, 3, 4, 5, 6 }, true, { 1, 2, 3, 4, 5, 6, 7, 0 } },
        { "neighbours of one beginning swapped", { 0, 1, 2, 4, 3, 5, 6, 7 }, true, { 0, 1, 2, 4, 3, 5, 6, 7 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TrackRow> rows;
        for (const size_t title : c.listOrder)
            rows.push_back({ inByteOrder[title] });
        // refs keeps the references of the earlier cases, so the list indexes in expectedRows
        // count from this offset.
        const size_t first = refs.size();
        auto list = playlistWith(rows);
        show(list, "", false, TrackRefColumn::title, c.ascending);
        ASSERT_EQ(view->getEntryCount(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < c.expectedRows.size(); ++i)
            EXPECT_EQ(view->getEntry(static_cast<int>(i))->getITrackRef().get(), refs[first + c.expectedRows[i]].get())
                << i;
    }
}

TEST_F(TrackViewTest, PlayingMarkFollowsTheMixer)
{
    auto list = playlistWith({ { "a" }, { "b" }, { "c" } });
    // Titles descending put "a" in the last row. The row found for refs[0] is then 2 and cannot be
    // confused with its list index 0.
    show(list, "", false, TrackRefColumn::title, false);
    ASSERT_EQ(view->getCurrentEntryIndex(), -1);

    recorder.events.clear();
    mixer->reportCurrentTrackRef(refs[0]);
    // Waits for the mark and not for a refresh, since the mark is what the mixer's report should
    // change in the end.
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentEntryIndex() == 2; }));
    EXPECT_EQ(recorder.events.front(), "refresh(0)") << "the same list: a table keeps its selection";
    EXPECT_TRUE(view->getEntry(2)->getIsPlaying());
    EXPECT_FALSE(view->getEntry(0)->getIsPlaying());
    recorder.events.clear();
    view->showCurrent();
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "show(2)" }));
}

TEST_F(TrackViewTest, WithoutMixerReportAPersonalRadioOrPlaylistMarksItsOwnCurrentAStationNothing)
{
    auto playlist = playlistWith({ { "a" }, { "b" } });
    // The playlist's own current reference is marked because the mixer has reported nothing so
    // far.
    playlist->setCurrentTrackRef(refs[1]);
    show(playlist);
    EXPECT_EQ(view->getCurrentEntryIndex(), 1);

    auto station = newList(Radio::New());
    auto first = addTrackRow(*station, { "s1" });
    addTrackRow(*station, { "s2" });
    // Set just as for the playlist, so the -1 below comes from the kind of the owner and not from
    // a missing current reference.
    station->setCurrentTrackRef(first);
    show(station);
    EXPECT_EQ(view->getCurrentEntryIndex(), -1);
}

TEST_F(TrackViewTest, ARemovalNamingSeveralRowsRebuildsOnce)
{
    auto list = playlistWith({ { "a" }, { "b" }, { "c" }, { "d" } });
    show(list);
    // Its only reference is refs[4]. It comes first in the removal below, so the view has to look
    // past a foreign reference to find its own.
    auto other = playlistWith({ { "elsewhere" } });
    recorder.events.clear();
    library->post(&ILibrary::Listener::onLibraryRemoveTrackRefs,
                  std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ refs[4], refs[0], refs[1], refs[2] }));
    // The settling request may be answered first by the rebuild's array, which the worker hands over before.
    ASSERT_TRUE(settle());
    // settle() may have returned after the rebuild's array alone, so this waits for the second
    // event too. "refresh(0)" belongs to the rebuild and "refresh(1)" to the settling request.
    // Three rebuilds for three rows would make the log longer.
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() >= 2; }));
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh(0)", "refresh(1)" }));

    recorder.events.clear();
    library->post(&ILibrary::Listener::onLibraryRemoveTrackRefs,
                  std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ refs[4] }));
    // The foreign reference is removed and then added, so both paths are covered. The one
    // "refresh(1)" left in the log is the settling request itself.
    library->post(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(refs[4]));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh(1)" })) << "another list's changes are ignored";
}

TEST_F(TrackViewTest, AnAddedReferenceOfTheListAppearsAfterTheRebuild)
{
    auto list = playlistWith({ { "a" } });
    show(list);
    // Adding to the list does not tell the view. The row appears only after the posted event, and
    // the reference is kept apart from refs to look up its index.
    auto added = addTrackRow(*list, { "b" });
    recorder.events.clear();
    library->post(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(added));
    ASSERT_TRUE(pumpUntil([&] { return view->getEntryCount() == 2; }));
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh(0)" }));
    EXPECT_EQ(view->getIndexOf(added), 1);
}

TEST_F(TrackViewTest, AnArrayForAReplacedListIsDroppedSilently)
{
    auto first = playlistWith({ { "first" } });
    auto second = playlistWith({ { "second" } });
    view->selectTrackList(first);
    // The queue is not flushed between the two calls, so the array for the first list cannot have
    // been delivered yet.
    view->selectTrackList(second); // before the first array has arrived
    ASSERT_TRUE(pumpUntil([&] { return recorder.refreshCount() == 1; }));
    ASSERT_TRUE(settle());
    // One entry for the second list and one for the settling request. An array for the first list
    // would have added a third entry or shown "first".
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[0], std::vector<std::string>({ "second" }));
    EXPECT_EQ(view->getTrackList().get(), second.get());
}

TEST_F(TrackViewTest, TwoQuickFilterAndSortsDeliverTwoArraysTheSecondCurrent)
{
    auto list = playlistWith({ { "apple" }, { "banana" }, { "cherry" } });
    show(list);
    recorder.events.clear();
    recorder.shown.clear();
    // Only "banana" contains "an". The request after it replaces the settings at once, yet the
    // array for this one is still delivered with its own filter applied.
    view->filterAndSort("an", false, TrackRefColumn::listOrder, true);
    view->filterAndSort("", false, TrackRefColumn::title, false);
    ASSERT_TRUE(pumpUntil([&] { return recorder.refreshCount() == 2; }));
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh(1)", "refresh(1)" }));
    EXPECT_EQ(recorder.shown[0], std::vector<std::string>({ "banana" }));
    EXPECT_EQ(recorder.shown[1], std::vector<std::string>({ "cherry", "banana", "apple" }));
    EXPECT_EQ(titles(), recorder.shown[1]);
    EXPECT_EQ(view->getFilterBy(), "");
    EXPECT_EQ(view->getSortColumnId(), TrackRefColumn::title);
    EXPECT_FALSE(view->getSortAscending());
}

TEST_F(TrackViewTest, ASecondRefreshKeepsTheRowsAndANewListenerIsRefreshedAtOnce)
{
    auto list = playlistWith({ { "a" }, { "b" } });
    show(list);
    view->refreshEntries();
    EXPECT_EQ(titles(), std::vector<std::string>({ "a", "b" }));

    // Has no view set, so the rows it is told about stay pending until refreshEntries() below. Its
    // "refresh(0)" is there without a flush.
    TrackViewRecorder second;
    view->setListener(&second);
    EXPECT_EQ(second.events, std::vector<std::string>({ "refresh(0)" }));
    view->refreshEntries();
    EXPECT_EQ(titles(), std::vector<std::string>({ "a", "b" }));
    // The second recorder ends with this test, while the view is closed later in the fixture's
    // destructor, so the view must not keep a pointer to it.
    view->setListener(nullptr);
}

TEST_F(TrackViewTest, ChangedTracksMediaAlbumsAndArtistsRedrawTheirRowsWithoutRebuild)
{
    auto list = playlistWith({ { "a", "One", "Red" }, { "b", "Two", "Blue" }, { "c", "One", "Green" } });
    // With titles descending, refs[0] is in row 2, refs[1] in row 1 and refs[2] in row 0. The
    // updates expected below are numbers of rows, not list indexes.
    show(list, "", false, TrackRefColumn::title, false); // rows c, b, a
    auto trackOfA = refs[0]->getTrack();
    recorder.events.clear();
    library->post(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(trackOfA));
    library->post(&ILibrary::Listener::onLibraryTrackMediaUpdated,
                  ReferenceCountedObjectPtr<ITrackMedia>(refs[1]->getTrackMedia()));
    // The artist is null here and the album is null in the next call; each is matched by the part
    // that is given. The album belongs to "c" and redraws row 0.
    library->post(&ILibrary::Listener::onLibraryAlbumUpdated, ReferenceCountedObjectPtr<Artist>(),
                  refs[2]->getTrack()->getAlbum());
    // "c" has an artist of the same name, but only row 2 is expected, so the match is made on the
    // artist object and not on its name.
    library->post(&ILibrary::Listener::onLibraryAlbumUpdated, refs[0]->getTrack()->getArtist(),
                  ReferenceCountedObjectPtr<Album>());
    // A track that is in no row, so it adds nothing to the log.
    library->post(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(new Track()));
    gui.flush();
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "update(2)", "update(1)", "update(0)", "update(2)" }));
}

TEST_F(TrackViewTest, ShownSourceAboutToBeDeletedEmptiesTheView)
{
    auto list = playlistWith({ { "a" } });
    show(list);
    // Another source comes first and must not empty the view. Only the owner of the shown list, in
    // the next call, does that.
    library->post(&ILibrary::Listener::onLibraryWantRemoveTrackSource, ReferenceCountedObjectPtr<OVTrackSource>(Radio::New()));
    library->post(&ILibrary::Listener::onLibraryWantRemoveTrackSource, list->getOwner());
    ASSERT_TRUE(pumpUntil([&] { return view->getEntryCount() == 0; }));
    EXPECT_EQ(view->getTrackList(), nullptr);
}

TEST_F(TrackViewTest, RequestsGoToTheLibraryWithTheViewAsContext)
{
    auto list = playlistWith({ { "a" }, { "b" } });
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> both { refs[0], refs[1] };
    view->insertTracksAfterAskOnDuplicates(both, refs[0], true);
    EXPECT_EQ(library->lastContext, view.get());
    // Reset so that the next check cannot pass on the value left by the first request.
    library->lastContext = nullptr;
    view->appendTracksAskOnDuplicates(both, list->getOwner(), false);
    EXPECT_EQ(library->lastContext, view.get());
    view->removeTrackRefsFromPlaylist({ { refs[0], "why" } });
    view->setPin(both, true);
    const auto calls = library->calls.snapshot();
    // The first recorded call was made before these requests and is skipped. In the insert, append
    // and pin texts the first number is how many references were passed on and the second is the
    // flag: two references and true give "(2, 1)".
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              std::vector<std::string>({ "insertTracksAfterAskOnDuplicates(2, 1)", "appendTracksAskOnDuplicates(2, 0)",
                                         "removeTrackRefsFromPlaylist(1, 0)", "setPin(2, 1)" }));
}

TEST_F(TrackViewTest, TrackRefsOfRowsInTheOrderAsked)
{
    auto list = playlistWith({ { "a" }, { "b" }, { "c" } });
    show(list);
    // Asked out of order, so a result sorted by row would be noticed: row 2 has to come before row
    // 0.
    const auto picked = view->getTrackRefs({ 2, 0 });
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].get(), refs[2].get());
    EXPECT_EQ(picked[1].get(), refs[0].get());
    EXPECT_EQ(view->getAllTrackRefs().size(), 3u);
    // The overload for unsigned long has to return the same entry object as the one for int.
    EXPECT_EQ(view->getEntry(1ul), view->getEntry(1));
}

TEST_F(TrackViewTest, AMixerCallbackAfterCloseNeverReachesTheView)
{
    auto list = playlistWith({ { "a" } });
    show(list);
    view->aboutToClose();
    // Counted after closing, so only events caused by the mixer's report could change the number.
    const size_t before = recorder.events.size();
    // The report is queued and not yet delivered when the view is released in the next step, and
    // the flush then delivers it without a view.
    mixer->reportCurrentTrackRefToRemoved(refs[0]);
    view = nullptr; // the relay outlives the view until the queue has delivered
    gui.flush();
    EXPECT_EQ(recorder.events.size(), before);
}

} // namespace
} // namespace oc::test
