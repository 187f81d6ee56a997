/*
 * Drives a FeedView with a fake library and a real GUI call queue, and checks both the rows it
 * shows and the notifications it sends. A test selects a personal radio, changes it, posts the
 * matching library event and flushes the queue; until that flush the view has not heard of the
 * change. FeedRecorder keeps the notifications as text in order of arrival, and rows() writes the
 * view's entries as one string, so each expectation is a plain comparison. Closing the view ends
 * its registration with the library, which the last test relies on.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_FeedView.h"
#include "oc_ViewTestLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Keeps one list for the four kinds of notification, so a comparison with it also checks their
// order and that nothing extra was sent.
class FeedRecorder : public IFeedView::Listener
{
public:
    void onFeedViewRefresh() override { events.push_back("refresh"); }
    void onFeedViewAddFeed(ReferenceCountedObjectPtr<Radio> radio) override { events.push_back("add " + radio->getName()); }
    void onFeedViewRemoveFeed(ReferenceCountedObjectPtr<Radio> radio) override
    {
        events.push_back("remove " + radio->getName());
    }
    void onFeedViewUpdateRow(int index) override { events.push_back("update " + std::to_string(index)); }

    std::vector<std::string> events;
};

class FeedViewTest : public ::testing::Test
{
protected:
    // setListener notifies at once, so that first "refresh" is cleared and each test starts with
    // an empty record.
    FeedViewTest()
    {
        view = FeedView::New(gui, library);
        view->setListener(&recorder);
        recorder.events.clear();
    }

    // Closes and releases the view first, then runs what is left in the queue while queue and
    // library still exist. Some tests have closed the view already, so aboutToClose has to bear a
    // second call.
    ~FeedViewTest() override
    {
        view->aboutToClose();
        view = nullptr;
        gui.flush();
    }

    static ReferenceCountedObjectPtr<Radio> station(const std::string& name)
    {
        auto radio = Radio::New();
        radio->setName(name);
        return radio;
    }

    // Adds the stations in the given order, unsorted, so any sorting seen in rows() is the view's
    // work.
    static ReferenceCountedObjectPtr<OVPersonalRadio> personalRadioWith(const std::vector<std::string>& names)
    {
        auto personalRadio = OVPersonalRadio::New();
        for (const auto& name : names)
            personalRadio->addFeed(station(name));
        return personalRadio;
    }

    // "0 alpha, 1 beta".
    std::string rows()
    {
        std::string text;
        for (int i = 0; i < view->getEntryCount(); ++i)
        {
            IFeedView::Item* item = view->getEntry(i);
            // Asks for the same row with the other index type; both calls must give the very same
            // item.
            EXPECT_EQ(item, view->getEntry(static_cast<unsigned long>(i)));
            // Prints the index the item holds and not the loop counter, so an item that was not
            // renumbered shows up in the text.
            text += (i > 0 ? ", " : "") + std::to_string(item->getIndex()) + " " + item->getFeed()->getName();
        }
        return text;
    }

    // Declared first and therefore destroyed last: the library's registry holds a plain pointer to
    // this queue.
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<ViewTestLibrary> library { new ViewTestLibrary() };
    ReferenceCountedObjectPtr<FeedView> view;
    FeedRecorder recorder;
};

TEST_F(FeedViewTest, ShowsNothingAtFirstAndRegistersUntilClosed)
{
    EXPECT_EQ(view->getEntryCount(), 0);
    EXPECT_EQ(view->getPersonalRadio(), nullptr);
    EXPECT_EQ(library->listenerCount(), 1u);
    view->aboutToClose();
    EXPECT_EQ(library->listenerCount(), 0u);
}

TEST_F(FeedViewTest, SettingAListenerRefreshesItAtOnce)
{
    // Detaching with null notifies nobody. The new listener then gets its one refresh while the
    // old one stays silent.
    view->setListener(nullptr);
    FeedRecorder other;
    view->setListener(&other);
    EXPECT_EQ(other.events, std::vector<std::string>({ "refresh" }));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(FeedViewTest, OnlyAChangeOfTheShownPersonalRadioRefreshes)
{
    view->selectPersonalRadio(nullptr);
    EXPECT_TRUE(recorder.events.empty()) << "nothing shown stays nothing shown";

    auto personalRadio = personalRadioWith({ "b", "a" });
    view->selectPersonalRadio(personalRadio);
    // Selecting the personal radio that is already shown is no change, so the two calls give a
    // single refresh.
    view->selectPersonalRadio(personalRadio);
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh" }));
    EXPECT_EQ(rows(), "0 a, 1 b");
    EXPECT_EQ(view->getPersonalRadio().get(), personalRadio.get());

    view->selectPersonalRadio(nullptr);
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh", "refresh" }));
    EXPECT_EQ(view->getEntryCount(), 0);
}

TEST_F(FeedViewTest, StationsAreSortedByNameByteWise)
{
    view->selectPersonalRadio(personalRadioWith({ "alpha", "Zeta", "beta", "Alpha" }));
    // Upper-case letters have lower byte values than lower-case ones (Z is 90, a is 97), so "Zeta"
    // comes before "alpha".
    EXPECT_EQ(rows(), "0 Alpha, 1 Zeta, 2 alpha, 3 beta");
}

TEST_F(FeedViewTest, AddedAndRemovedStationsRenumberTheRows)
{
    auto personalRadio = personalRadioWith({ "a", "c", "d" });
    view->selectPersonalRadio(personalRadio);
    recorder.events.clear();

    auto b = station("b");
    // The personal radio is changed first and the event posted after it, so the view meets the
    // finished state when the queue runs.
    personalRadio->addFeed(b);
    library->post(&ILibrary::Listener::onLibraryAddFeed, personalRadio, b);
    gui.flush();
    EXPECT_EQ(rows(), "0 a, 1 b, 2 c, 3 d");

    // Row 2 is c because b has moved in at row 1. It is fetched before the removal, while the view
    // still lists it.
    auto c = view->getEntry(2)->getFeed();
    personalRadio->removeFeed(c);
    library->post(&ILibrary::Listener::onLibraryRemoveFeed, personalRadio, c);
    gui.flush();
    EXPECT_EQ(rows(), "0 a, 1 b, 2 d");
    // The rows behind the change get new numbers, yet no "update" or "refresh" is sent: a listener
    // has to take the shift from the add or remove itself.
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "add b", "remove c" }));
}

TEST_F(FeedViewTest, ChangesOfAnotherPersonalRadioChangeNothing)
{
    // Both personal radios exist and differ, so the view has to compare the one in the event with
    // the one it shows. Adding, removing and deletion are each tried on the other one.
    auto shown = personalRadioWith({ "a" });
    auto other = personalRadioWith({ "x" });
    view->selectPersonalRadio(shown);
    recorder.events.clear();
    auto y = station("y");
    other->addFeed(y);
    library->post(&ILibrary::Listener::onLibraryAddFeed, other, y);
    library->post(&ILibrary::Listener::onLibraryRemoveFeed, other, y);
    library->post(&ILibrary::Listener::onLibraryWantRemoveTrackSource, ReferenceCountedObjectPtr<OVTrackSource>(other));
    gui.flush();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(rows(), "0 a");
}

TEST_F(FeedViewTest, TheShownPersonalRadioAboutToBeDeletedLeavesNothingShown)
{
    auto shown = personalRadioWith({ "a" });
    view->selectPersonalRadio(shown);
    recorder.events.clear();
    library->post(&ILibrary::Listener::onLibraryWantRemoveTrackSource, ReferenceCountedObjectPtr<OVTrackSource>(shown));
    gui.flush();
    // Losing the shown personal radio is reported as one refresh, not as a removal for each
    // station.
    EXPECT_EQ(recorder.events, std::vector<std::string>({ "refresh" }));
    EXPECT_EQ(view->getPersonalRadio(), nullptr);
    EXPECT_EQ(view->getEntryCount(), 0);
}

TEST_F(FeedViewTest, EventsAfterCloseDoNotReachTheView)
{
    auto shown = personalRadioWith({ "a" });
    view->selectPersonalRadio(shown);
    recorder.events.clear();
    auto b = station("b");
    // Queued while the view is still registered. The close comes before the flush, so the delivery
    // finds the listener gone and drops the call; the second post finds no listener and queues
    // nothing.
    library->post(&ILibrary::Listener::onLibraryAddFeed, shown, b);
    view->aboutToClose();
    library->post(&ILibrary::Listener::onLibraryAddFeed, shown, b);
    gui.flush();
    EXPECT_TRUE(recorder.events.empty()) << "not even the one posted before the close";
    // The rows remain readable after the close and keep their last state.
    EXPECT_EQ(rows(), "0 a");
}

} // namespace
} // namespace oc::test
