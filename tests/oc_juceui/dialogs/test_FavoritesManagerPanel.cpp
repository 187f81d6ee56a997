/*
 * Drives the favourites manager dialog over a library whose favourites sit in an SQLite file, and
 * checks its layout, reordering by drag, removal and the balance of its queries. Most tests build
 * five favourites, open the manager and wait until its list has the expected names. They then
 * compare two views of the same state: the rows on show and the order read straight from the
 * database. Changes and queries finish asynchronously, so results are polled with pumpUntil rather
 * than read at once. The last test builds bare panels without a dialog, to close them at chosen
 * moments.
 */
#include "oc_DialogFixture.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/dialogs/oc_FavoritesManagerPanel.h"
#include "oc_juceui/dialogs/oc_FavoritesManagerPanelEntry.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc::test
{
namespace
{

// The fixture owns the panel through manager and lends the dialog a raw pointer. A test must
// therefore not let the panel go while its dialog is still open; closeManager keeps that order.
class FavoritesManagerTest : public DialogFixture
{
protected:
    // Closes here because the derived part goes first: the dialog and panel must be gone before
    // the base fixture's members, such as coreView, are destroyed.
    ~FavoritesManagerTest() override { closeManager(); }

    // Five favourites, made favourite in this order (the manual order), none of it the order of the names.
    void addFavorites()
    {
        // Selects sort setting 0, which the first test expects to find unchanged after the manager
        // has opened.
        Options::FavoritesSortBy(0);
        auto delta = addStation("Delta Radio");
        auto alpha = addStation("Alpha Radio");
        auto mix = makePersonalRadio("Echo Mix", { alpha });
        addPlaylist("Bravo Playlist");
        // The playlist is reached through the last recorded addition, because addPlaylist's result
        // is not used here. It must be read before the next station is added, or back() could be
        // another entry.
        const auto playlistData = addedData.added.back()->getData();
        playlist = ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(playlistData.get()));
        auto charlie = addStation("Charlie Radio");
        for (const ReferenceCountedObjectPtr<OVTrackSource>& source :
             { ReferenceCountedObjectPtr<OVTrackSource>(delta.get()), ReferenceCountedObjectPtr<OVTrackSource>(alpha.get()),
               ReferenceCountedObjectPtr<OVTrackSource>(mix.get()), playlist,
               ReferenceCountedObjectPtr<OVTrackSource>(charlie.get()) })
            library->toggleFavorite(source);
        // All five must be stored before the move, since index 4 exists only once the fifth
        // favourite has arrived.
        ASSERT_TRUE(pumpUntil([&] { return storedOrder().size() == 5; }));
        // New favourites come by name; the last one moved first makes a manual order that is not.
        library->moveFavorite(4, 0);
        // By name the list is Alpha, Bravo, Charlie, Delta, Echo; moving index 4 to 0 puts Echo in
        // front of the other four, which is manualOrder. The longer wait covers the asynchronous
        // write.
        ASSERT_TRUE(pumpUntil([&] { return storedOrder() == manualOrder; }, std::chrono::seconds(20)))
            << testing::PrintToString(storedOrder());
    }

    // The manager as the main panel opens it.
    void openManager(int height = 640)
    {
        auto lookup = FavoritesLookup::New("", "", "", "");
        lookup->initDefaults();
        // The view gets an empty plain root node, so nothing in the test itself supplies rows;
        // what the list shows has to come from the lookup.
        auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "", "", "", ""));
        auto view = library->createIListView(*coreView, ReferenceCountedObjectPtr<IOVNode>(root.get()), false);
        auto made = ShellScreens::get().createFavoritesManagerPanel(*coreView, view, lookup);
        // Ownership moves from the factory's component pointer to the typed one, as the tests need
        // the panel's own accessors.
        manager.reset(dynamic_cast<FavoritesManagerPanel*>(made.release()));
        ASSERT_NE(manager, nullptr);
        launch(manager.get(), false, "Favorites Manager", 560, height, true);
    }

    // The dialog goes first because it still shows the panel. The panel is then told with
    // aboutToClose before it is destroyed. With no manager only the dialogs are closed, so a
    // second call does no harm.
    void closeManager()
    {
        closeDialogs();
        if (manager == nullptr)
            return;
        manager->aboutToClose();
        manager.reset();
    }

    FavoritesManagerDetailsPanel& list() { return manager->getDetailsPanel(); }

    std::vector<std::string> shown() { return names(list().getListView()); }

    // Matching names are not enough: a reload may still be under way and replace the rows. The
    // list must also have no open request at the same moment.
    bool shows(const std::vector<std::string>& expected)
    {
        return pumpUntil([&] { return shown() == expected && list().getOpenRequests() == 0; }, std::chrono::seconds(20));
    }

    // A null view gives an empty list, so a poll may start before the panel has its first view.
    std::vector<std::string> names(const ReferenceCountedObjectPtr<IOVListView>& view)
    {
        std::vector<std::string> found;
        for (size_t i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            found.push_back(view->getEntry(i)->getName());
        return found;
    }

    // The favourites as the database holds them, in their manual order.
    std::vector<std::string> storedOrder() const
    {
        // Reads through a connection of its own, so the result is what has been written to the
        // file and not what the library holds in memory.
        std::vector<std::string> found;
        sqlite3* db = nullptr;
        const std::string path = Options::DatabaseFile().getFullPathName();
        // Stations, personal radios and playlists sit in three tables but share one sort order,
        // hence the union. Equal sort values fall back to the name, which keeps the result the
        // same from run to run.
        const char* sql = "SELECT Name FROM (SELECT Name, FavoriteSortOrder AS S FROM Radio WHERE Favorite = 1 UNION ALL "
                          "SELECT Name, FavoriteSortOrder FROM PersonalRadio WHERE Favorite = 1 UNION ALL "
                          "SELECT Name, FavoriteSortOrder FROM Playlist WHERE Favorite = 1) ORDER BY S, Name";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            // The library may be writing at the same time; the query waits up to five seconds for
            // a lock instead of failing at once.
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        // Reached after a failed open too, as SQLite can hand out a handle even then and it has to
        // be closed.
        sqlite3_close(db);
        return found;
    }

    // The position is relative to the tree's top left corner, so it already includes the scroll
    // offset. In a row 80 high, 0.25 lies 20 pixels below its top (upper half) and 0.75 lies 60
    // below (lower half).
    juce::Point<int> pointInRow(int row, float fraction)
    {
        const auto bounds = list().getRootItem()->getSubItem(row)->getItemPosition(true);
        return { bounds.getCentreX(), bounds.getY() + static_cast<int>(std::floor(bounds.getHeight() * fraction)) };
    }

    // A drop of the row's own drag, as the drag container delivers it to the list.
    void dropRow(int sourceRow, juce::Point<int> at)
    {
        auto* source = row<FavoritesManagerPanelEntry>(list(), sourceRow);
        ASSERT_NE(source, nullptr);
        auto* payload = new juce::DragAndDropData();
        payload->add(ReferenceCountedObjectPtr<OVTrackSource>(
            dynamic_cast<OVTrackSource*>(source->getEntry().getIOVNode()->getData().get())));
        list().itemDropped(juce::DragAndDropTarget::SourceDetails(juce::var(payload), source, at));
    }

    // The order addFavorites ends with. It differs from the name order only in its first entry, so
    // a list sorted by name fails the comparison.
    const std::vector<std::string> manualOrder { "Echo Mix", "Alpha Radio", "Bravo Playlist", "Charlie Radio", "Delta Radio" };
    ReferenceCountedObjectPtr<OVTrackSource> playlist;
    std::unique_ptr<FavoritesManagerPanel> manager;
};

TEST_F(FavoritesManagerTest, ListsEveryFavouriteInTheManualOrderWithLogoNameDescriptionAndRemove)
{
    addFavorites();
    openManager();
    ASSERT_TRUE(shows(manualOrder));
    EXPECT_EQ(Options::FavoritesSortBy(), 0) << "the favourites screen's setting stays";
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(manualOrder[static_cast<size_t>(i)]);
        auto* entry = row<FavoritesManagerPanelEntry>(list(), i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getHeight(), 80);
        EXPECT_EQ(entry->getNameLabel().getText().toStdString(), manualOrder[static_cast<size_t>(i)]);
        EXPECT_EQ(entry->getLogo().getBounds(), juce::Rectangle<int>(20, 20, 72, 40));
        EXPECT_EQ(entry->getLogo().getUrl(), "") << "no logo address: a placeholder";
        EXPECT_TRUE(entry->getRemoveButton().isVisible());
        EXPECT_EQ(entry->getRemoveButton().getButtonText(), "Remove");
        EXPECT_EQ(entry->getRemoveButton().getRight(), entry->getWidth() - 20);
        const auto name = entry->getNameLabel().getBounds();
        const auto description = entry->getDescriptionLabel().getBounds();
        EXPECT_EQ(name.getX(), 112);
        // The labels take the width between the logo and the Remove button, with a gap of 20 on
        // the right. On the left the logo ends at 20 + 72 = 92, and 20 more gives the 112 above.
        EXPECT_EQ(name.getRight(), entry->getRemoveButton().getX() - 20);
        EXPECT_EQ(description.getY(), name.getBottom());
        // Name and description form one block, centred in the row's 80 pixels. With labels 20
        // high, for example, the name would start at (80 - 40) / 2 = 20.
        EXPECT_EQ(name.getY(), (80 - 2 * name.getHeight()) / 2);
    }
    EXPECT_EQ(manager->getOkButton().getWidth(), 100);
    EXPECT_EQ(manager->getOkButton().getBottom(), manager->getHeight() - 15);
    // The 30 pixels are 15 below the button, as checked above, and 15 between the list and the
    // button.
    EXPECT_EQ(list().getHeight(), manager->getHeight() - manager->getOkButton().getHeight() - 30);
    // Waits until no row has a logo task left, so the snapshot does not catch a logo that is still
    // loading.
    EXPECT_TRUE(pumpUntil(
        [&]
        {
            for (int i = 0; i < 5; ++i)
                if (auto* shownRow = row<FavoritesManagerPanelEntry>(list(), i); shownRow->getLogo().getCurrentTask() != nullptr)
                    return false;
            return true;
        },
        std::chrono::seconds(20)));
    pumpBriefly();
    save(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), "favorites-manager.png");
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(FavoritesManagerTest, ADropStoresTheDraggedFavouriteAtItsNewPlaceAndKeepsTheScrollPosition)
{
    addFavorites();
    openManager(300);
    ASSERT_TRUE(shows(manualOrder));
    // Into its own gap, over the upper half of its row or the lower half of the row above: nothing moves and
    // no query runs.
    for (const juce::Point<int> at : { pointInRow(3, 0.25f), pointInRow(2, 0.75f) })
    {
        const int started = requests.started;
        dropRow(3, at);
        pumpBriefly();
        EXPECT_EQ(requests.started, started);
        EXPECT_EQ(storedOrder(), manualOrder);
    }
    // Five rows of 80 need 400 pixels, more than the 300 high window has, so the list can really
    // scroll to 60. The assertion guards against a position that was clipped.
    list().getViewport()->setViewPosition(0, 60);
    ASSERT_EQ(list().getViewport()->getViewPositionY(), 60);
    const int started = requests.started;
    // The fourth row above the first.
    dropRow(3, pointInRow(0, 0.25f));
    // Row 3, Charlie Radio, goes in front of row 0; the others keep their relative order and move
    // down by one.
    const std::vector<std::string> moved { "Charlie Radio", "Echo Mix", "Alpha Radio", "Bravo Playlist", "Delta Radio" };
    EXPECT_TRUE(shows(moved)) << testing::PrintToString(shown());
    EXPECT_EQ(storedOrder(), moved);
    EXPECT_GT(requests.started, started);
    // The reload after the drop replaces the content but must not jump back to the top.
    EXPECT_EQ(list().getViewport()->getViewPositionY(), 60);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(FavoritesManagerTest, RemoveClearsTheFavouriteAndReturnCloses)
{
    addFavorites();
    openManager();
    ASSERT_TRUE(shows(manualOrder));
    auto* entry = row<FavoritesManagerPanelEntry>(list(), 2);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->getNameLabel().getText(), "Bravo Playlist");
    press(entry->getRemoveButton());
    // The manual order without its third entry: a removal closes the gap and does not sort the
    // rest again.
    const std::vector<std::string> left { "Echo Mix", "Alpha Radio", "Charlie Radio", "Delta Radio" };
    EXPECT_TRUE(pumpUntil([&] { return storedOrder() == left; }, std::chrono::seconds(20)));
    EXPECT_TRUE(shows(left)) << testing::PrintToString(shown());

    ASSERT_NE(dialog, nullptr);
    // A real key on the X server: the button's shortcut looks at the keyboard's state. A loaded machine may
    // hand the window the focus only after the key went out: it is pressed again while the dialog is open.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt)
    {
        dialog->toFront(true);
        pumpBriefly();
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start(juce::StringArray { "xdotool", "key", "Return" }));
        xdotool.waitForProcessToFinish(5000);
        // The dialog pointer becomes null once the window is gone, so it serves as the sign that
        // the key arrived.
        closed = pumpUntil([&] { return dialog == nullptr; }, std::chrono::seconds(10));
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(requestsBalanced());
}

// However a close meets the queries (before, during or after their answer), the loading bar ends idle.
TEST_F(FavoritesManagerTest, EveryStartedQueryIsFinishedAlsoWhenTheManagerClosesFirst)
{
    addFavorites();
    // Each round closes the panel after a different number of flushes, from 0 to 5, and so at a
    // different stage of its queries.
    for (int flushes = 0; flushes < 6; ++flushes)
    {
        SCOPED_TRACE(flushes);
        auto lookup = FavoritesLookup::New("", "", "", "");
        lookup->initDefaults();
        auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "", "", "", ""));
        auto view = library->createIListView(*coreView, ReferenceCountedObjectPtr<IOVNode>(root.get()), false);
        auto panel = std::make_unique<FavoritesManagerPanel>(*coreView, view, lookup);
        panel->setSize(560, 640);
        for (int i = 0; i < flushes; ++i)
        {
            coreView->flush();
            // Signals changed parameters after the third flush, so rounds 3, 4 and 5 also cover a
            // close after that signal, with zero, one or two further flushes in between.
            if (i == 2)
                lookup->paramsChanged();
        }
        panel->aboutToClose();
        panel.reset();
        // Checked after the panel is destroyed, when it can no longer finish a query itself.
        EXPECT_TRUE(requestsBalanced()) << requests.started << " started, " << requests.finished << " finished";
    }
}

} // namespace
} // namespace oc::test
