/*
 * Draws icons and whole navigation pages off screen in both themes. One test checks that the icons
 * named by the fixed trees resolve to drawables with visible pixels. The other two fill a library,
 * open a tree, render the window and save it as a PNG for a person to look at; no picture is
 * compared with a stored one. The folder for the pictures is derived from HOME, which is read once
 * for the suite, before the fixtures change it.
 */
#include "oc_NavigationFixture.h"

#include "oc_PlayableTree.h"

#include "oc_services/serverlookup/oc_ServerLookup.h"

#include "../general/oc_UiTestImages.h"

#include <cstdlib>

namespace oc::test
{
namespace
{

class NavigationPicturesTest : public NavigationFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // The test home of the whole run, before a fixture points HOME at its own temporary one.
    static void SetUpTestSuite()
    {
        // This function hides the one in the base class, so the base setup has to be called by
        // name.
        NavigationFixture::SetUpTestSuite();
        runHome() = juce::String(std::getenv("HOME"));
    }

    // A new fixture object is made for each test, so the path lives in a function-local static
    // that they share.
    static juce::String& runHome()
    {
        static juce::String home;
        return home;
    }

    NavigationPicturesTest() : NavigationFixture(GetParam()) {}

    juce::String themeName() const { return GetParam() ? "light" : "dark"; }

    juce::File save(const juce::Image& image, const juce::String& name)
    {
        // The folder lies beside the run's home, not in it: a home of /tmp/run-home gives
        // /tmp/ui-snapshots.
        const juce::File folder = juce::File(runHome()).getSiblingFile("ui-snapshots");
        folder.createDirectory();
        const juce::File file = folder.getChildFile(name);
        // FileOutputStream appends to an existing file, so a picture from an earlier run must be
        // removed first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return file;
    }
};

TEST_P(NavigationPicturesTest, EveryIconOfTheFixedTreesAndTheDesktopMenuResolvesToAVisibleDrawable)
{
    int checked = 0;
    for (int tree : { 0, 1, 3, 4, 5, 6, 7, 8 })
    {
        auto view = library->createIListView(*coreView, tree, false);
        for (size_t i = 0; i < view->getEntryCount(); ++i)
        {
            const IOVListView::Entry& entry = *view->getEntry(i);
            // Entries without an icon are skipped and not counted.
            if (entry.getIcon().empty())
                continue;
            // The drawable is looked up under the name greyIconName makes of the icon, not under
            // the icon's own name.
            const juce::String name = NavigationListEntry::greyIconName(entry.getIcon());
            const auto drawable = theme->createIcon(name);
            ASSERT_NE(drawable, nullptr) << name;
            EXPECT_GT(countVisiblePixels(renderDrawable(*drawable, 24, 24)), 0)
                << "tree " << tree << ": " << entry.getIcon() << " as " << name;
            ++checked;
        }
        view->aboutToClose();
    }
    // Guards against a pass in which the loops found next to nothing to check.
    EXPECT_GT(checked, 20);
}

TEST_P(NavigationPicturesTest, ATwoLevelDrillDownIsPictured)
{
    auto jazz = addStation("Loopback Jazz");
    addStation("Night Owl Radio");
    addStation("Coastline FM");
    library->toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>(jazz.get()));
    addPersonalRadio("Evening Mix", { jazz });
    addPlaylist("Road Trip");
    NavigationTree& root = openRoot(5);
    NavigationListEntry* entry = rowOfKind(root, NodeKind::yourRadioStations);
    ASSERT_NE(entry, nullptr);
    pumpBriefly();
    // Taken before the click, because the same window shows the next page afterwards.
    const juce::Image first = renderComponent(*window);

    entry->triggerClick();
    NavigationTree* page = focusedPageOtherThan(&root);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(row(*page, indexOfName(*page, "Coastline FM")), nullptr);
    // The second picture should show a loaded page, so the requests must have ended before it is
    // taken.
    ASSERT_TRUE(requestsBalanced());
    pumpBriefly();
    const juce::Image second = renderComponent(*window);

    // Holds both pictures side by side with a gap of 10. For a window 300 wide the image is 610
    // wide and the second picture starts at 310.
    juce::Image both = blankImage(first.getWidth() * 2 + 10, first.getHeight());
    {
        juce::Graphics g(both);
        g.drawImageAt(first, 0, 0);
        g.drawImageAt(second, first.getWidth() + 10, 0);
    }
    const juce::File file = save(both, "navigation-drilldown-" + themeName() + ".png");
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(window->header.isBackButtonShown());
    EXPECT_GT(countVisiblePixels(second), 0);
}

TEST_P(NavigationPicturesTest, RowsOfEveryKindArePictured)
{
    auto station = addStation("Loopback Jazz");
    library->toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
    addPersonalRadio("Evening Mix", { station });
    // Must be read before the playlist is added, as the back of the list then becomes another
    // node.
    const NodePtr personalRadio = addedData.added.back();
    addPlaylist("Road Trip");
    const NodePtr playlist = addedData.added.back();
    auto search = ServerLookup::New("Search Stations", "search", "", true, false, "", 5, 3, true, false);
    auto popular =
        ServerLookup::New("Popular Stations", "PopularRadios@2x.png", "", true, false, "", 3, 0, true, false);
    popular->setSubtext("What everyone listens to");
    std::vector<NodePtr> nodes {
        plainNode(NodeKind::groupHeader, "Your Library"),
        NodePtr(OVNode::New(station).get()),
        personalRadio,
        playlist,
        plainNode(NodeKind::separator, ""),
        NodePtr(
            OVNode::New(OVNodeData::New(NodeKind::allFavorites, "Favorites", "FavoriteRadios@2x.png", "", "")).get()),
        NodePtr(OVNode::New(search).get()),
        NodePtr(OVNode::New(popular).get()),
        plainNode(NodeKind::newPlaylist, "New Playlist...")
    };
    auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "Rows", "", "", ""));
    // addChild takes an OVNode, while the list holds the nodes through their interface, hence the
    // cast.
    for (const auto& node : nodes)
        root->addChild(ReferenceCountedObjectPtr<OVNode>(dynamic_cast<OVNode*>(node.get())));
    auto* tree = new PlayableTree(*coreView);
    openRoot(library->createIListView(*coreView, NodePtr(root.get()), false), tree);
    // Row 3 is checked before row 2 is used, so a tree without rows fails here.
    ASSERT_NE(row(*tree, 3), nullptr);
    // Puts the personal radio's row in the busy state, so the picture shows the wheel as well.
    row(*tree, 2)->showProgressWheel(true);
    pumpBriefly();

    const juce::File file = save(renderComponent(*window), "navigation-rows-" + themeName() + ".png");
    EXPECT_TRUE(file.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P(BothThemes, NavigationPicturesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test
