/*
 * Drives a SectionedTrackView against a fake mixer and a test library, and compares the resulting
 * sections with short texts. Results reach the view's listener through a GUI queue that the tests
 * drain themselves, so a test asks for something and then pumps the queue until the recorder has
 * counted another refresh. The recorder takes the pending sections inside the callback, so
 * layout() can read the new state as soon as the wait ends. openWith() plays the library's part by
 * answering the request for all tracks, and has to run before a test expects sections.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_engine/library/oc_SectionedTrackView.h"
#include "support/oc_FakeAudioMixer.h"
#include "oc_TrackRows.h"
#include "oc_ViewTestLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{
namespace
{

// Counts the refreshes; with autoRefresh it takes the pending sections at once.
class SectionsRecorder : public ISectionedTrackView::Listener
{
public:
    void onSectionedTrackViewRefresh() override
    {
        ++refreshes;
        if (view != nullptr)
            view->refreshSections();
    }

    // While this is null the recorder only counts, and pending sections stay pending until the
    // test calls refreshSections() itself.
    ISectionedTrackView* view = nullptr;
    int refreshes = 0;
};

class SectionedTrackViewTest : public ::testing::Test
{
protected:
    SectionedTrackViewTest()
    {
        view = SectionedTrackView::New(&gui, mixer, library);
        recorder.view = view.get();
    }

    ~SectionedTrackViewTest() override
    {
        // Closing takes the view off the library and the mixer, so nothing new is queued for it.
        // The flush then delivers what was already queued while the mixer and library still exist.
        view->aboutToClose(true);
        view = nullptr;
        gui.flush();
        list->clear(); // it and its references hold each other until then
    }

    // An answer may arrive after any single flush, so each round flushes, tests the condition and
    // sleeps 1 ms. After 60 seconds it returns false, so a lost answer fails the test instead of
    // hanging it.
    bool pumpUntil(const std::function<bool()>& condition)
    {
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

    // Opens the view and answers its request for all tracks with the list; waits for the first sections.
    void openWith(const std::vector<TrackRow>& rows)
    {
        for (const auto& row : rows)
            refs.push_back(addTrackRow(*list, row));
        view->setListener(&recorder);
        view->aboutToOpen();
        // The request is read by index below, so a view that asked for nothing has to stop the
        // helper here. An ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(library->trackSourceRequests.size(), 1u);
        const auto& request = library->trackSourceRequests[0];
        EXPECT_EQ(request.context, view.get());
        EXPECT_EQ(request.node.get(), library->allTracksNode.get());
        // Read before the answer is posted. Read afterwards, it could already include the awaited
        // refresh, and the wait would run to its time limit.
        const int before = recorder.refreshes;
        library->post(&ILibrary::Listener::onLibraryTrackSourcePrepared, request.context, request.node, request.source,
                      list);
        ASSERT_TRUE(pumpUntil([&] { return recorder.refreshes > before; }));
    }

    // Asks for sections again and waits for them.
    void resort(const std::string& filter, bool pinnedOnly, int column, bool ascending)
    {
        const int before = recorder.refreshes;
        view->filterAndSort(filter, pinnedOnly, column, ascending);
        ASSERT_TRUE(pumpUntil([&] { return recorder.refreshes > before; }));
    }

    // "A: apple | B: Banana berry".
    std::string layout()
    {
        std::string text;
        for (unsigned long s = 0; s < view->getNumberOfSections(); ++s)
        {
            const auto& section = view->getSection(s);
            text += (s > 0 ? " | " : "") + section.title + ":";
            for (unsigned long r = 0; r < view->getNumberOfRows(s); ++r)
                text += " " + view->getItem(s, r)->getITrack()->getTitle();
            EXPECT_EQ(section.trackRefs.size(), view->getNumberOfRows(s));
        }
        return text;
    }

    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    ReferenceCountedObjectPtr<ViewTestLibrary> library { new ViewTestLibrary() };
    // Released in the destructor body: members are destroyed in reverse order, so the recorder
    // below would otherwise be gone before the view that calls it.
    ReferenceCountedObjectPtr<SectionedTrackView> view;
    ReferenceCountedObjectPtr<TrackList> list = TrackList::New(AllTracksTrackSource::New());
    SectionsRecorder recorder;
    // In the order of the rows given to openWith(), whatever the view sorts by: refs[2] belongs to
    // the third row.
    std::vector<ReferenceCountedObjectPtr<TrackRef>> refs;
};

TEST_F(SectionedTrackViewTest, NothingHappensBeforeItIsOpened)
{
    EXPECT_EQ(library->listenerCount(), 0u);
    EXPECT_EQ(mixer->getListenerCount(), 0u);
    // Settings are stored at once even though the view is closed, but no sections are built for
    // them.
    view->filterAndSort("x", true, TrackColumn::artist, false);
    gui.flush();
    EXPECT_EQ(view->getNumberOfSections(), 0u);
    EXPECT_EQ(view->getFilterBy(), "x");
    EXPECT_TRUE(view->getPinnedOnly());
    EXPECT_EQ(view->getSortColumnId(), TrackColumn::artist);
    EXPECT_FALSE(view->getSortAscending());
}

TEST_F(SectionedTrackViewTest, NoTracksGiveNoSections)
{
    openWith({});
    EXPECT_EQ(view->getNumberOfSections(), 0u);
    EXPECT_EQ(library->listenerCount(), 1u);
    EXPECT_EQ(mixer->getListenerCount(), 1u);
}

TEST_F(SectionedTrackViewTest, EachLetterHeadsOneSectionWhateverItsCase)
{
    openWith({ { "berry" }, { "apple" }, { "Banana" } });
    EXPECT_EQ(layout(), "A: apple | B: Banana berry");
    // Descending turns both levels around: section B comes before A, and inside B "berry" comes
    // before "Banana".
    resort("", false, TrackColumn::title, false);
    EXPECT_EQ(layout(), "B: berry Banana | A: apple");
}

TEST_F(SectionedTrackViewTest, DigitsOtherLettersAndEmptyTitlesGoIntoTwoTrailingSections)
{
    // The literal for the umlaut is split because a hex escape takes all hex digits that follow,
    // and "be" would become part of it. " apple" lands under A, so leading blanks do not decide
    // the letter.
    openWith({ { "" }, { "9 to 5" }, { "   " }, { "Zoo" }, { "\xC3\x9C" "ber" }, { " apple" } });
    ASSERT_EQ(view->getNumberOfSections(), 4u);
    EXPECT_EQ(view->getSection(0).title, "A");
    EXPECT_EQ(view->getSection(1).title, "Z");
    EXPECT_EQ(view->getSection(2).title, "#");
    EXPECT_EQ(view->getItem(2, 0)->getITrack()->getTitle(), "9 to 5");
    EXPECT_EQ(view->getSection(3).title, "#");
    ASSERT_EQ(view->getNumberOfRows(3), 2u) << "the empty title and the one of blanks";
    ISectionedTrackView::Position position;
    ASSERT_TRUE(view->getPosition(refs[0], position));
    EXPECT_EQ(position.section, 3u);
    ASSERT_TRUE(view->getPosition(refs[2], position));
    EXPECT_EQ(position.section, 3u);
    ASSERT_TRUE(view->getPosition(refs[4], position));
    // The title starting with an umlaut shares the first "#" section with "9 to 5", which takes
    // row 0.
    EXPECT_EQ(position.section, 2u);
    EXPECT_EQ(position.row, 1u);
}

TEST_F(SectionedTrackViewTest, SortsByTheColumnOfTheTrack)
{
    openWith({ { "one", "Miles", "Kind" }, { "two", "", "Blue" }, { "three", "Ann", "" } });
    resort("", false, TrackColumn::artist, true);
    EXPECT_EQ(layout(), "A: three | M: one | #: two");
    // Only the heading comes from the album here; the order stays that of the list. "Kind"
    // therefore puts K before the B of "Blue", and the empty album goes last.
    resort("", false, TrackColumn::album, true); // list order, letters of the album
    EXPECT_EQ(layout(), "K: one | B: two | #: three");
    resort("", false, TrackColumn::titleAndArtist, true);
    EXPECT_EQ(layout(), "O: one | T: three two");
    resort("", false, 9, true); // no such column: no text at all
    EXPECT_EQ(layout(), "#: one two three");
}

TEST_F(SectionedTrackViewTest, FilteredOutReferencesHaveNoPosition)
{
    // The eighth value of a row pins it, so only "banana" survives the pinned-only filter.
    openWith({ { "apple" }, { "banana", "", "", "", 180, true, 0, true } });
    resort("", true, TrackColumn::title, true);
    EXPECT_EQ(layout(), "B: banana");
    // Starts at values no section or row here can have, so an untouched position can be told from
    // one set to 0.
    ISectionedTrackView::Position position { 7, 7 };
    EXPECT_FALSE(view->getPosition(refs[0], position));
    EXPECT_EQ(position.section, 7u) << "left alone";
    ASSERT_TRUE(view->getPosition(refs[1], position));
    EXPECT_EQ(position.section, 0u);
    EXPECT_EQ(position.row, 0u);
}

TEST_F(SectionedTrackViewTest, SettingsMadeBeforeTheListArrivesAreUsedByTheFirstBuild)
{
    // "an" is found in "banana" and "mango" but not in "apple", and descending puts M before B.
    view->filterAndSort("an", false, TrackColumn::title, false);
    openWith({ { "apple" }, { "banana" }, { "mango" } });
    EXPECT_EQ(layout(), "M: mango | B: banana");
}

TEST_F(SectionedTrackViewTest, ASecondRefreshKeepsTheSectionsAndANewListenerIsOfferedThem)
{
    openWith({ { "apple" } });
    view->refreshSections();
    EXPECT_EQ(layout(), "A: apple");
    // Has no view set, so it only counts. The count is 1 without a flush, which shows that
    // setListener() calls the new listener directly.
    SectionsRecorder other;
    view->setListener(&other);
    EXPECT_EQ(other.refreshes, 1);
    view->refreshSections();
    EXPECT_EQ(layout(), "A: apple");
}

TEST_F(SectionedTrackViewTest, LibraryChangesRebuildTheSections)
{
    openWith({ { "apple" } });
    addTrackRow(*list, { "cherry" });
    const int before = recorder.refreshes;
    // The reference is null on purpose: the rebuild reads the whole list again and does not depend
    // on which reference was named.
    library->post(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>());
    ASSERT_TRUE(pumpUntil([&] { return recorder.refreshes > before; }));
    EXPECT_EQ(layout(), "A: apple | C: cherry");
    // An answer meant for another requester is not taken.
    library->post(&ILibrary::Listener::onLibraryTrackSourcePrepared, static_cast<void*>(this),
                  ReferenceCountedObjectPtr<IOVNode>(), ReferenceCountedObjectPtr<OVTrackSource>(),
                  TrackList::New(AllTracksTrackSource::New()));
    // Delivers the foreign answer. Had the view taken its empty list, the next resort would show
    // no sections.
    gui.flush();
    resort("", false, TrackColumn::title, true);
    EXPECT_EQ(layout(), "A: apple | C: cherry");
}

TEST_F(SectionedTrackViewTest, ClosedWithoutStoppingItOpensAgainWithItsSections)
{
    openWith({ { "apple" } });
    // With false the sections stay readable while the view is closed, although it has left both
    // listener lists.
    view->aboutToClose(false);
    EXPECT_EQ(library->listenerCount(), 0u);
    EXPECT_EQ(mixer->getListenerCount(), 0u);
    EXPECT_EQ(layout(), "A: apple");
    view->aboutToOpen();
    EXPECT_EQ(library->listenerCount(), 1u);
    resort("", false, TrackColumn::title, true);
    EXPECT_EQ(layout(), "A: apple");
}

TEST_F(SectionedTrackViewTest, AMixerCallbackAfterCloseNeverReachesTheView)
{
    openWith({ { "apple" } });
    view->aboutToClose(true);
    // The report is still waiting on the queue when the view it was meant for is replaced. The new
    // view was never opened, so the mixer ends with no listeners.
    mixer->reportCurrentTrackRefToRemoved(refs[0]);
    view = SectionedTrackView::New(&gui, mixer, library); // the old one is gone; the relay is not
    gui.flush();
    EXPECT_EQ(mixer->getListenerCount(), 0u);
}

} // namespace
} // namespace oc::test
