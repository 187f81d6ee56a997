/*
 * Checks that the all-tracks screen can be reached in a real MainPanel, once from the main menu
 * and once from a prepared track source. Here the panel makes and owns the screen, so screen stays
 * null and waitForTracksScreen points allTracks at whatever the panel shows, which makes the
 * inherited row helpers work. Each test also waits for the loading bar to stop and checks that
 * requests are balanced.
 */
#include "oc_AllTracksFixture.h"

#include "oc_juceui/general/oc_MainPanel.h"

namespace oc::test
{
namespace
{

// The order of the default sort, by title and ascending.
const std::vector<std::string> titlesByTitle { "Afternoon", "Evening Night", "Morning 100%", "Night_Drive" };

// The real main panel with its top bar over the real engine root, showing favourites as its home screen.
class AllTracksFromTheShellTest : public AllTracksFixture
{
protected:
    void openMainPanel()
    {
        Options::HomeScreen(0);
        mainPanel = std::make_unique<MainPanel>(*coreView);
        host = std::make_unique<BrowseHostWindow>(1280, 800);
        host->show(*mainPanel);
        // The engine root tells the new panel of the open library through the GUI queue.
        ASSERT_TRUE(pumpUntil([&] { return mainPanel->getContentComponent() != nullptr; }));
        ASSERT_TRUE(requestsBalanced());
    }

    // Runs before the fixture's destructor, so the main panel and the screen inside it are gone
    // before the library's listener is removed.
    void TearDown() override
    {
        if (mainPanel != nullptr)
            mainPanel->aboutToClose();
        coreView->flush();
        host.reset();
        mainPanel.reset();
        coreView->flush();
    }

    // Finds the entry by its kind and not its label, so the language does not matter; null if the
    // menu has none.
    NodePtr tracksMenuItem()
    {
        INavigation& navigation = *core().getNavigation();
        for (int i = 0; i < navigation.getMenuItemCount(); ++i)
            if (auto item = navigation.getMenuItem(i); item != nullptr && item->getData()->getKind() == NodeKind::browseAllTracks)
                return item;
        return nullptr;
    }

    // The tracks screen the panel shows once it is not the one given and its table is filled.
    BrowseAllTracksPanel* waitForTracksScreen(BrowseAllTracksPanel* other = nullptr)
    {
        pumpUntil(
            [&]
            {
                // Set again on each poll because table() reads through it, and the panel may
                // replace its content at any moment.
                allTracks = dynamic_cast<BrowseAllTracksPanel*>(mainPanel->getContentComponent());
                return allTracks != nullptr && allTracks != other && table().getNumRows() > 0;
            });
        // Null if the old screen is still the one shown when the wait runs out.
        return allTracks != other ? allTracks : nullptr;
    }

    bool loadingBarIdle()
    {
        LoadingBar& bar = mainPanel->getTopPanel().getLoadingBar();
        return pumpUntil([&] { return bar.getStartedCount() == 0 && !bar.isActive(); }, std::chrono::seconds(20));
    }

    std::unique_ptr<MainPanel> mainPanel;
};

TEST_F(AllTracksFromTheShellTest, TracksFromTheMenuOpensTheScreenAndOpensAgainWithTheDefaults)
{
    openMainPanel();
    auto tracks = tracksMenuItem();
    ASSERT_NE(tracks, nullptr);
    core().getNavigation()->navigateToMainMenuItem(tracks);
    BrowseAllTracksPanel* first = waitForTracksScreen();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(showsTitles(titlesByTitle));
    EXPECT_TRUE(loadingBarIdle());

    // Sorted by artist, the two titles with "night" in them come out as Night_Drive (Alpha), then
    // Evening Night (Bravo); by title they would be the other way round. The match ignores case.
    rowNamed("Sort By Artist")->triggerClick();
    pressReturn(*searchRow(), "night");
    EXPECT_TRUE(showsTitles({ "Night_Drive", "Evening Night" }));

    core().getNavigation()->navigateToMainMenuItem(tracks);
    // The first screen is passed in because it already has rows and would otherwise end the wait
    // at once.
    BrowseAllTracksPanel* second = waitForTracksScreen(first);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(showsTitles(titlesByTitle));
    EXPECT_TRUE(rowNamed("Sort By Title")->getToggleState());
    EXPECT_FALSE(rowNamed("Sort By Artist")->getToggleState());
    EXPECT_EQ(searchRow()->getTextField().getText(), "");
    EXPECT_EQ(table().getTrackView()->getSortColumnId(), TrackRefColumn::title);
    EXPECT_EQ(table().getTrackView()->getFilterBy(), "");
    EXPECT_TRUE(loadingBarIdle());
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(AllTracksFromTheShellTest, APreparedAllTracksSourceLeadsToTheTracksScreen)
{
    prepareAllTracksPage();
    openMainPanel();
    // Makes sure that the home screen is not already the tracks screen, so its later appearance
    // comes from the getTrackSource call.
    ASSERT_EQ(dynamic_cast<BrowseAllTracksPanel*>(mainPanel->getContentComponent()), nullptr);
    library->getTrackSource(nullptr, nullptr, params->getTrackSource());
    ASSERT_NE(waitForTracksScreen(), nullptr);
    EXPECT_TRUE(showsTitles(titlesByTitle));
    EXPECT_EQ(allTracks->getTitle().getText(), Resources::JuceTranslate("Tracks"));
    EXPECT_TRUE(loadingBarIdle());
    EXPECT_TRUE(requestsBalanced());
}

} // namespace
} // namespace oc::test
