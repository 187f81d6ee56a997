/*
 * Checks the feed picker, a call-out with a header over a stack of list pages, both with a
 * personal radio to fill and without one. The fixture answers the web lookups itself, so genres
 * and stations have known ids and names. A test launches the panel, chooses a root tree and clicks
 * rows, which push a page, refill one, change the membership of a station or start playback. Those
 * effects come back through the message loop, so most checks wait for them. The last suite saves
 * pictures of the picker in the dark and the light theme.
 */
#include "oc_PickerFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/library/oc_FeedSelectionListEntry.h"
#include "oc_juceui/library/oc_FeedSelectionPanel.h"
#include "oc_juceui/library/oc_FeedSelectionTree.h"
#include "oc_juceui/library/oc_FeedSelectionTreeItem.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// Shared by the route and the checks on recorded calls. The JSON built in genre() spells out the
// same path, so the two have to change together.
constexpr const char* lookupPath = "/radios/get";

// For 11 and "Blue Note Live" this gives {"t":1,"id":11,"tx":"Blue Note Live","fo":1,"br":128}.
// The name goes in unescaped, so it must not hold quotes or backslashes.
std::string serverStation(int id, const std::string& name)
{
    return R"({"t":1,"id":)" + std::to_string(id) + R"(,"tx":")" + name + R"(","fo":1,"br":128})";
}

// The entry carries the request that opens it. For 7 and "Jazz" its parameters are st "3" and ge
// "7", and the ge value is what the route below looks at to answer with the jazz stations.
std::string genre(int id, const std::string& name)
{
    return R"({"t":2,"tx":")" + name + R"(","a":{"u":"/radios/get","p":{"st":"3","ge":")" + std::to_string(id)
           + R"("}}})";
}

class FeedSelectionTest : public PickerFixture
{
protected:
    // The route is set in the constructor, so it stands before a test body can cause a lookup. The
    // flag goes on to the base fixture to choose the theme.
    explicit FeedSelectionTest(bool light = false) : PickerFixture(light)
    {
        // The genre list answers the by-genre lookup (lookup kind 4); a genre's own lookup lists its stations.
        api.route(lookupPath,
                  [](const WebAPICall& call)
                  {
                      std::string reply;
                      // The genre list is recognised by st and the jazz stations by ge. Everything
                      // else, Rock with its ge of "8" included, falls through to the popular list.
                      if (call.field("st") == "4")
                          reply = R"({"t":0,"ti":"Genres","entries":[)" + genre(7, "Jazz") + "," + genre(8, "Rock") + "]}";
                      else if (call.field("ge") == "7")
                          reply = R"({"t":0,"ti":"Jazz Stations","entries":[)" + serverStation(11, "Blue Note Live") + ","
                                  + serverStation(12, "Smooth Loop") + "]}";
                      else
                          reply = R"({"t":0,"ti":"Popular","entries":[)" + serverStation(21, "Chart Loop") + "]}";
                      // Wraps the chosen list as the "r" member of a successful reply; the last
                      // brace closes this outer object.
                      return WebAPIReply { 200, "application/json", R"({"s":true,"r":)" + reply + "}" };
                  });
    }

    FeedSelectionPanel* open(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio, int tree, int width = 400,
                             int height = 400)
    {
        // The panel is handed over to launch, so callers hold a plain pointer that is good only
        // while the call-out is open. The first page appears with selectRoot, not with the
        // construction.
        auto* panel = launch(std::make_unique<FeedSelectionPanel>(*coreView, personalRadio), width, height);
        panel->selectRoot(*coreView, library, tree);
        return panel;
    }

    // Gives null when the content at that index is missing or is not a FeedSelectionTree, so
    // callers assert on the result.
    static FeedSelectionTree* page(FeedSelectionPanel& panel, int index)
    {
        return dynamic_cast<FeedSelectionTree*>(panel.getStack().getContentComponentAtIndex(index));
    }

    // Clicks the first page's row of that kind and returns the page it pushed.
    FeedSelectionTree* drillInto(FeedSelectionPanel& panel, int32_t kind)
    {
        // Expects the stack to stand at its first page, because the page returned is always the
        // one at index 1. After an earlier drill the test has to go back first.
        auto* entry = rowOfKind<FeedSelectionListEntry>(*page(panel, 0), kind);
        EXPECT_NE(entry, nullptr) << kind;
        // ASSERT macros can't be used in a function that returns a value, so null is returned and
        // the caller's own ASSERT ends the test.
        if (entry == nullptr)
            return nullptr;
        entry->triggerClick();
        EXPECT_TRUE(stackShows(panel.getStack(), 2));
        return page(panel, 1);
    }

    static bool fadedAs(const juce::Label& label, juce::Colour colour, bool faded)
    {
        // A faded label has the theme's colour with only its alpha changed, and an unfaded one has
        // exactly that colour, so a label in some other colour fails both ways.
        return label.findColour(juce::Label::textColourId) == (faded ? colour.withAlpha(FeedSelectionListEntry::memberAlpha) : colour);
    }

    bool shownAsMember(const FeedSelectionListEntry& entry, bool member)
    {
        // The toggle state and all three labels must agree. A row that is only partly updated
        // therefore counts neither as a member nor as a non-member, and a wait on this goes on
        // until the row is consistent.
        return entry.getToggleState() == member && fadedAs(entry.getNameLabel(), theme->getPrimaryTextColor(), member)
               && fadedAs(entry.getDescription1(), theme->getSecondaryTextColor(), member)
               && fadedAs(entry.getDescription2(), theme->getSecondaryTextColor(), member);
    }
};

TEST_F(FeedSelectionTest, TheFirstPageIsTheStationTreeUnderItsTitleWithTallSeparators)
{
    const auto personalRadio = makePersonalRadio("Evening", {});
    auto* panel = open(personalRadio, FeedSelectionPanel::stationSelectionTree);

    EXPECT_EQ(panel->getHeader().getComponentID(), "FeedSelectionPanel_Header");
    EXPECT_EQ(panel->getStack().getComponentID(), "FeedSelectionPanel_Stack");
    EXPECT_EQ(panel->getHeader().getBounds(), juce::Rectangle<int>(0, 0, 400, 44));
    // The header takes 44 at the top and 24 stay free at the bottom, which leaves the stack 400 -
    // 44 - 24 = 332.
    EXPECT_EQ(panel->getStack().getBounds(), juce::Rectangle<int>(0, 44, 400, 400 - 44 - 24));
    ASSERT_EQ(panel->getStack().getStackSize(), 1);
    FeedSelectionTree* first = page(*panel, 0);
    ASSERT_NE(first, nullptr);
    // The root node's name is the source of the title; the page and the header's button are
    // compared with it below.
    const juce::String title(first->getListView()->getIOVNode()->getData()->getName());
    EXPECT_EQ(title, Resources::JuceTranslate("Radios"));
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(first), title);
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), title);
    EXPECT_FALSE(panel->getHeader().getBackButton().isVisible());
    EXPECT_FALSE(panel->getHeader().getDoneButton().isVisible());

    // Rows are found by kind and not by position, so the order of the tree may change without
    // breaking this.
    for (int32_t kind : { NodeKind::selectionFavorites, NodeKind::selectionRecentlyPlayed, NodeKind::yourRadioStations })
        EXPECT_GE(indexOfKind(*first, kind), 0) << kind;
    const int separator = indexOfKind(*first, NodeKind::separator);
    ASSERT_GE(separator, 0);
    EXPECT_EQ(first->getRootItem()->getSubItem(separator)->getItemHeight(), 30);
    const int favorites = indexOfKind(*first, NodeKind::selectionFavorites);
    // A plain NavigationTreeItem built for the same row supplies the expected height, so only the
    // separator is held to a fixed number.
    EXPECT_EQ(first->getRootItem()->getSubItem(favorites)->getItemHeight(),
              NavigationTreeItem(*first, favorites).getItemHeight());
    auto* favoritesRow = rowOfKind<FeedSelectionListEntry>(*first, NodeKind::selectionFavorites);
    ASSERT_NE(favoritesRow, nullptr);
    EXPECT_FALSE(favoritesRow->getShowPlayButton());
    EXPECT_FALSE(favoritesRow->getShowFavoriteButton());
    // The order is top, left, bottom, right: 5 at each side and nothing above or below.
    EXPECT_EQ(favoritesRow->getNameLabel().getBorderSize(), juce::BorderSize<int>(0, 5, 0, 5));
    EXPECT_EQ(favoritesRow->getDescription1().getBorderSize(), juce::BorderSize<int>(0, 5, 0, 5));
}

TEST_F(FeedSelectionTest, ClickingAStationTwiceAddsItAndRemovesItAgainAndTheRowFadesWhileItIsAMember)
{
    // The station is kept because membership is checked against it later; the second one only has
    // to be there as a neighbour that must not change.
    const auto jazz = addStation("Loopback Jazz");
    addStation("Night Owl Radio");
    const auto personalRadio = makePersonalRadio("Evening", {});
    auto* panel = open(personalRadio, FeedSelectionPanel::stationSelectionTree);
    FeedSelectionTree* stations = drillInto(*panel, NodeKind::yourRadioStations);
    ASSERT_NE(stations, nullptr);
    EXPECT_TRUE(panel->getHeader().getBackButton().isVisible());

    auto* jazzRow = row<FeedSelectionListEntry>(*stations, indexOfName(*stations, "Loopback Jazz"));
    ASSERT_NE(jazzRow, nullptr);
    EXPECT_TRUE(shownAsMember(*jazzRow, false));

    // The click only asks the library: nothing changes before its report.
    jazzRow->buttonClicked(jazzRow);
    // buttonClicked was called directly and has already run, whereas triggerClick would only have
    // been posted. Nothing has been pumped since, so this sees the row after the click but before
    // the library's answer.
    EXPECT_TRUE(shownAsMember(*jazzRow, false));
    // The stored membership is awaited first and the look of the row second, since the row follows
    // the library's report. A failure then shows which of the two steps is missing.
    ASSERT_TRUE(pumpUntil([&] { return membershipRows(*personalRadio, *jazz) == 1; }));
    EXPECT_TRUE(pumpUntil([&] { return shownAsMember(*jazzRow, true); }));
    EXPECT_TRUE(personalRadio->containsFeed(jazz));
    auto* other = row<FeedSelectionListEntry>(*stations, indexOfName(*stations, "Night Owl Radio"));
    ASSERT_NE(other, nullptr);
    // The report about one station must not fade its neighbour.
    EXPECT_TRUE(shownAsMember(*other, false));

    // The same row pointer is clicked again, which relies on the row being updated in place and
    // not rebuilt when the membership changes.
    jazzRow->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return membershipRows(*personalRadio, *jazz) == 0; }));
    EXPECT_TRUE(pumpUntil([&] { return shownAsMember(*jazzRow, false); }));
    EXPECT_FALSE(personalRadio->containsFeed(jazz));
    // The picker stays open through both changes.
    EXPECT_EQ(countCallOuts(), 1);
    // Still the first page and the station page: choosing a station pushes nothing.
    EXPECT_EQ(panel->getStack().getStackSize(), 2);
}

TEST_F(FeedSelectionTest, ByGenrePushesASecondPageAndAGenreReplacesThatPagesContentAndTitleInPlace)
{
    const auto personalRadio = makePersonalRadio("Evening", {});
    auto* panel = open(personalRadio, FeedSelectionPanel::stationSelectionTree, 320, 400);
    FeedSelectionTree* first = page(*panel, 0);
    ASSERT_NE(first, nullptr);
    // This row is looked up by its translated name, so the test holds in whatever language the
    // resources supply.
    auto* byGenre = row<FeedSelectionListEntry>(*first, indexOfName(*first, Resources::Translate("Radios By Genre")));
    ASSERT_NE(byGenre, nullptr);
    byGenre->triggerClick();
    ASSERT_TRUE(stackShows(panel->getStack(), 2));

    FeedSelectionTree* second = page(*panel, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(second), "Genres");
    // The header's button is awaited separately, as it may take the new title later than the page
    // does.
    EXPECT_TRUE(pumpUntil([&] { return panel->getHeader().getTitleButton().getButtonText() == "Genres"; }));
    EXPECT_TRUE(panel->getHeader().getBackButton().isVisible());
    ASSERT_GE(indexOfName(*second, "Jazz"), 0);
    // The last recorded lookup shows that the page was filled by the genre list request and not
    // from some other answer.
    EXPECT_EQ(api.calls(lookupPath).back().field("st"), "4");

    auto* jazz = row<FeedSelectionListEntry>(*second, indexOfName(*second, "Jazz"));
    ASSERT_NE(jazz, nullptr);
    jazz->triggerClick();
    // No page is pushed this time, so the stack size can't signal the end of the lookup; the
    // arrival of a known station does.
    ASSERT_TRUE(pumpUntil([&] { return indexOfName(*second, "Blue Note Live") >= 0; }));
    EXPECT_EQ(api.calls(lookupPath).back().field("ge"), "7");
    EXPECT_EQ(panel->getStack().getStackSize(), 2);
    // The same pointer at index 1 proves that the tree was refilled and not replaced by a new
    // page.
    EXPECT_EQ(page(*panel, 1), second);
    // An index of -1 means there is no such row: the genres are gone and the stations were not
    // merely added to them.
    EXPECT_EQ(indexOfName(*second, "Rock"), -1);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(second), "Jazz Stations");
    EXPECT_TRUE(pumpUntil([&] { return panel->getHeader().getTitleButton().getButtonText() == "Jazz Stations"; }));

    // A server station joins the personal radio from here as well.
    auto* station = row<FeedSelectionListEntry>(*second, indexOfName(*second, "Blue Note Live"));
    ASSERT_NE(station, nullptr);
    station->triggerClick();
    // The count and the row are tested in one condition because they need not change in the same
    // round.
    EXPECT_TRUE(pumpUntil([&] { return personalRadio->getFeedCount() == 1 && shownAsMember(*station, true); }));

    // Back returns to the first page, which pushes afresh.
    panel->getHeader().getBackButton().triggerClick();
    // One step back skips the genre list, because the stations took over its page: the stack goes
    // from 2 to 1.
    ASSERT_TRUE(stackShows(panel->getStack(), 1));
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), Resources::JuceTranslate("Radios"));
}

TEST_F(FeedSelectionTest, ANullLibraryLeavesTheHeaderAndNoPageAndTheSameLibraryKeepsThePage)
{
    auto* panel = launch(std::make_unique<FeedSelectionPanel>(*coreView, nullptr), 400, 400);
    // With no library there is nothing to list, so no page is pushed and the title stays empty,
    // but the header remains in view.
    panel->selectRoot(*coreView, nullptr, FeedSelectionPanel::stationSelectionTree);
    pumpBriefly();
    EXPECT_EQ(panel->getStack().getStackSize(), 0);
    EXPECT_TRUE(panel->getHeader().isVisible());
    EXPECT_EQ(panel->getHeader().getTitleButton().getButtonText(), juce::String());

    panel->selectRoot(*coreView, library, FeedSelectionPanel::librarySelectionTree);
    ASSERT_EQ(panel->getStack().getStackSize(), 1);
    juce::Component* first = panel->getStack().getContentComponentAtIndex(0);
    // A different tree is asked for here, yet the page stays the same object. Once a page stands,
    // the tree argument has no effect while the library is the same one.
    panel->selectRoot(*coreView, library, FeedSelectionPanel::stationSelectionTree);
    EXPECT_EQ(panel->getStack().getContentComponentAtIndex(0), first);
    EXPECT_EQ(panel->getStack().getStackSize(), 1);
}

TEST_F(FeedSelectionTest, WithoutAPersonalRadioAClickPlaysThePlaylistAndNoStationIsFaded)
{
    // Registered before the click, so that the change of source it causes is written down.
    transport().addTransportListener(&transportSources, *coreView);
    addPlaylist("Road Trip");
    const auto jazz = addStation("Loopback Jazz");
    // The null personal radio is what changes the meaning of a click: there is nothing to add to,
    // so a playlist is played.
    auto* panel = open(nullptr, FeedSelectionPanel::librarySelectionTree, 320, 400);
    FeedSelectionTree* first = page(*panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TrackActionHeader::getStackContentTitle(first), Resources::JuceTranslate("Library"));

    FeedSelectionTree* playlists = drillInto(*panel, NodeKind::yourPlaylists);
    ASSERT_NE(playlists, nullptr);
    auto* playlistRow = row<FeedSelectionListEntry>(*playlists, indexOfName(*playlists, "Road Trip"));
    ASSERT_NE(playlistRow, nullptr);
    playlistRow->triggerClick();
    // Entries in changes can be null, so the wait asks for a last entry that is not null before
    // its name and kind are read.
    ASSERT_TRUE(pumpUntil([&] { return !transportSources.changes.empty() && transportSources.changes.back() != nullptr; }));
    EXPECT_EQ(transportSources.changes.back()->getName(), "Road Trip");
    EXPECT_EQ(transportSources.changes.back()->getKind(), NodeKind::playlist);
    EXPECT_EQ(countCallOuts(), 1);

    // drillInto clicks on the first page and reads index 1, so the playlist page has to be left
    // before the stations are opened.
    panel->getHeader().getBackButton().triggerClick();
    ASSERT_TRUE(stackShows(panel->getStack(), 1));
    FeedSelectionTree* stations = drillInto(*panel, NodeKind::yourRadioStations);
    ASSERT_NE(stations, nullptr);
    auto* station = row<FeedSelectionListEntry>(*stations, indexOfName(*stations, "Loopback Jazz"));
    ASSERT_NE(station, nullptr);
    // Being in the library is not membership: without a personal radio the station's row stays
    // unfaded and isFeed says no.
    EXPECT_TRUE(shownAsMember(*station, false));
    EXPECT_FALSE(stations->isFeed(jazz));
}

class FeedSelectionPicturesTest : public FeedSelectionTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The theme is chosen during construction, so the parameter is passed on here and not in
    // SetUp; GetParam can already be used in a constructor.
    FeedSelectionPicturesTest() : FeedSelectionTest(GetParam()) {}
};

TEST_P(FeedSelectionPicturesTest, TheStationPickerAndAPageWithAMemberArePictured)
{
    const auto jazz = addStation("Loopback Jazz");
    addStation("Night Owl Radio");
    addStation("Coastline FM");
    // The station is a member from the start, so its row has to appear faded without a click.
    const auto personalRadio = makePersonalRadio("Evening", { jazz });
    auto* panel = open(personalRadio, FeedSelectionPanel::stationSelectionTree);
    const juce::String themeName = GetParam() ? "light" : "dark";
    // Taken before the drill, while the first page is still the one on show.
    const juce::Image first = snapshotCallOut();
    ASSERT_TRUE(first.isValid());
    save(first, "picker-stations-root-" + themeName + ".png");

    FeedSelectionTree* stations = drillInto(*panel, NodeKind::yourRadioStations);
    ASSERT_NE(stations, nullptr);
    auto* member = row<FeedSelectionListEntry>(*stations, indexOfName(*stations, "Loopback Jazz"));
    ASSERT_NE(member, nullptr);
    // The row learns of its membership after the page is shown, so the picture waits for it;
    // otherwise it could show the row unfaded.
    ASSERT_TRUE(pumpUntil([&] { return member->getToggleState(); }));
    // Let the slide finish before the picture.
    pumpUntil([&] { return stations->getX() == 0 && !juce::Desktop::getInstance().getAnimator().isAnimating(); },
              std::chrono::seconds(5));
    const juce::Image second = snapshotCallOut();
    ASSERT_TRUE(second.isValid());
    save(second, "picker-stations-members-" + themeName + ".png");
    // The panel alone is 400 wide, so a wider picture means that the call-out's frame around it
    // was captured too.
    EXPECT_GT(second.getWidth(), 400);
}

// Bool() runs the suite for false and for true, and the lambda turns these into the test name
// endings Dark and Light in place of numbers.
INSTANTIATE_TEST_SUITE_P(Themes, FeedSelectionPicturesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test
