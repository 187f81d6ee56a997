/*
 * Runs the track, sectioned and feed view models against a real library service and checks what
 * each tells its listener. Library events reach the views through a GUI call queue that the tests
 * drain themselves, so each wait goes through pumpUntil. Small listeners count refreshes or log
 * events as text, and a test waits for an exact number of them before it reads entries or
 * sections. Each test closes its view with aboutToClose at the end.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_engine/library/oc_IFeedView.h"
#include "oc_engine/library/oc_ISectionedTrackView.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "support/oc_FakeAudioMixer.h"
#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"
#include "oc_TrackRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// The view models as the real library service makes them, fed by its own events.
class LibraryTrackViewsTest : public LibraryFixture
{
protected:
    // Runs callbacks still queued while gui and mixer are alive: a derived destructor's body comes
    // before the destruction of its members and of the base fixture.
    ~LibraryTrackViewsTest() override { gui.flush(); }

    // Flushes before each look at the condition, so the condition can depend on what queued
    // callbacks do. The result is false when the wait gives up, which is why callers assert on it.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return eventually(
            [&]
            {
                gui.flush();
                return condition();
            });
    }

    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
};

class CountingTrackViewListener : public ITrackView::Listener
{
public:
    void onTrackViewRefresh(bool) override { ++refreshes; }
    void onTrackViewUpdateRows(std::vector<int>) override {}
    void onTrackViewShowRow(int) override {}

    int refreshes = 0;
};

TEST_F(LibraryTrackViewsTest, TrackViewEmptiesWhenTheLibraryAnnouncesTheDeletionOfItsSource)
{
    createLoadedLibrary();
    auto view = library->createITrackView(gui, mixer);
    ASSERT_NE(view, nullptr);
    CountingTrackViewListener listener;
    view->setListener(&listener);
    auto playlist = OVPlaylist::New();
    auto list = TrackList::New(playlist);
    addTrackRow(*list, { "a" });
    view->selectTrackList(list);
    // Compared for equality, so a count that ran past 2 fails the wait as well. These two
    // refreshes are spent here, and the deletion below is awaited as the third.
    ASSERT_TRUE(pumpUntil([&] { return listener.refreshes == 2; }));
    view->refreshEntries();
    ASSERT_EQ(view->getEntryCount(), 1);

    library->deleteTrackSource(playlist);
    // Both halves matter: the view has let go of its list, and the listener has heard about it.
    ASSERT_TRUE(pumpUntil([&] { return view->getTrackList() == nullptr && listener.refreshes == 3; }));
    view->refreshEntries();
    EXPECT_EQ(view->getEntryCount(), 0);
    view->aboutToClose();
    EXPECT_EQ(mixer->getListenerCount(), 0u);
    list->clear(); // it and its references hold each other until then
}

class CountingSectionsListener : public ISectionedTrackView::Listener
{
public:
    void onSectionedTrackViewRefresh() override { ++refreshes; }

    int refreshes = 0;
};

TEST_F(LibraryTrackViewsTest, SectionedViewOfAnEmptyLibraryHasNoSections)
{
    createLoadedLibrary();
    auto view = library->createISectionedTrackView(&gui, mixer);
    ASSERT_NE(view, nullptr);
    CountingSectionsListener listener;
    view->setListener(&listener);
    view->aboutToOpen();
    ASSERT_TRUE(pumpUntil([&] { return listener.refreshes == 2; })) << "the offer, then the first build";
    view->refreshSections();
    EXPECT_EQ(view->getNumberOfSections(), 0u);
    view->aboutToClose(true);
}

class FeedEvents : public IFeedView::Listener
{
public:
    // Each callback leaves a text, with the feed's name where there is one, so a single vector
    // comparison checks kind, feed and order together.
    void onFeedViewRefresh() override { events.push_back("refresh"); }
    void onFeedViewAddFeed(ReferenceCountedObjectPtr<Radio> radio) override { events.push_back("add " + radio->getName()); }
    void onFeedViewRemoveFeed(ReferenceCountedObjectPtr<Radio> radio) override
    {
        events.push_back("remove " + radio->getName());
    }
    void onFeedViewUpdateRow(int) override {}

    std::vector<std::string> events;
};

TEST_F(LibraryTrackViewsTest, FeedViewFollowsTheFeedsTheLibraryChanges)
{
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio;
    {
        // The inner scope ends stored before the library is created, so the station and the
        // personal radio are already in the database when it loads.
        StoredSources stored(databasePath());
        station = stored.station("Alpha");
        personalRadio = stored.personalRadio("Mix");
    }
    createLoadedLibrary();
    auto view = library->createIFeedView(gui);
    ASSERT_NE(view, nullptr);
    FeedEvents listener;
    view->setListener(&listener);
    view->selectPersonalRadio(personalRadio);
    library->addFeed(station, personalRadio);
    // Three events are two refreshes and the add; the removal brings the fourth.
    ASSERT_TRUE(pumpUntil([&] { return listener.events.size() == 3; }));
    ASSERT_EQ(view->getEntryCount(), 1);
    EXPECT_EQ(view->getEntry(0)->getFeed().get(), station.get());
    library->removeFeed(station, personalRadio);
    ASSERT_TRUE(pumpUntil([&] { return listener.events.size() == 4; }));
    EXPECT_EQ(listener.events, std::vector<std::string>({ "refresh", "refresh", "add Alpha", "remove Alpha" }));
    EXPECT_EQ(view->getEntryCount(), 0);
    view->aboutToClose();
}

} // namespace
} // namespace oc::test
