/*
 * Checks how the lookups behind the browse lists keep their state as a map of text parameters, and
 * which titles and filter lines they derive from it. The tests fill a lookup through New,
 * initDefaults, typed setters or JSON, then compare the typed getters with the raw text that
 * param() reads from the map. The fixture installs the English string table before each test and
 * clears it afterwards, since names and filter lines are translated. No lookup is sent; only its
 * state, its URL and its listener calls are looked at.
 */
#include "oc_EmbeddedResources_strings.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <vector>

using namespace oc;

namespace
{
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

class BrowseLookupTest : public ::testing::Test
{
protected:
    BrowseLookupTest() { useTable(StringTables::stringsen_txt.text()); }
    ~BrowseLookupTest() override { LocalisedStrings::setCurrentMappings(nullptr); }
    // Can also be called in the middle of a test to change the language, as the station title test
    // does with the German table.
    static void useTable(std::string_view text)
    {
        LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(text), false));
    }
};

// The marker keeps a missing key apart from an empty value. Both occur below: "d" is stored as "",
// while "ao" is not stored at all.
std::string param(const ServerNodeLookup& lookup, const std::string& key)
{
    const auto params = lookup.getParams();
    const auto it = params.find(key);
    return it == params.end() ? "<absent>" : it->second;
}

// Counts the notifications and can run code inside one, which lets a test change the listener list
// while it is being walked.
struct CallingListener : BrowseDetailsLookup::Listener
{
    std::function<void()> onCall;
    int calls = 0;
    void onBrowseDetailsLookupParamsChanged() override
    {
        ++calls;
        if (onCall)
            onCall();
    }
};
} // namespace

TEST_F(BrowseLookupTest, StartIndexIsStoredCountedFromOne)
{
    auto lookup = RadioStationsLookup::New("", "", "", "");
    lookup->initDefaults();
    EXPECT_EQ(lookup->getStartIndex(), 0);
    // The stored text is the index plus one: index 0 becomes "1" and index 2 becomes "3", and the
    // getter takes the one off again.
    EXPECT_EQ(param(*lookup, "si"), "1");
    lookup->setStartIndex(2);
    EXPECT_EQ(param(*lookup, "si"), "3");
    EXPECT_EQ(lookup->getStartIndex(), 2);
}

TEST_F(BrowseLookupTest, JsonParametersAreTextAndPagingGetsDefaults)
{
    // "to" is the total and "p" holds the parameters. Whole numbers and booleans turn into text,
    // true as "1" and false as "0", but the fraction 1.5 ends up as an empty string.
    const auto json = parse(R"({"tx":"Root","to":42,"p":{"a":5,"b":true,"c":false,"d":1.5,"e":"x"}})");
    auto lookup = RadioStationsLookup::New(json);
    EXPECT_EQ(lookup->getTotal(), 42);
    EXPECT_EQ(param(*lookup, "a"), "5");
    EXPECT_EQ(param(*lookup, "b"), "1");
    EXPECT_EQ(param(*lookup, "c"), "0");
    EXPECT_EQ(param(*lookup, "d"), "");
    EXPECT_EQ(param(*lookup, "e"), "x");
    // A start index missing from the JSON is stored as "0", not "1" as after initDefaults, and the
    // getter still reports 0 and not -1.
    EXPECT_EQ(param(*lookup, "si"), "0");
    EXPECT_EQ(lookup->getStartIndex(), 0);
    EXPECT_EQ(lookup->getMaxResults(), SystemInfo::getRadioListsLength());
    EXPECT_EQ(param(*lookup, "ao"), "<absent>");
}

TEST_F(BrowseLookupTest, ListenersAreRegisteredOnceAndMayRemoveThemselves)
{
    auto lookup = StationListsLookup::New("", "", "", "");
    CallingListener first, second, third;
    lookup->addListener(&first);
    // The second registration and the null pointer must have no effect; the single call counted
    // for first below depends on it.
    lookup->addListener(&first);
    lookup->addListener(nullptr);
    lookup->addListener(&second);
    lookup->addListener(&third);
    // Removing itself while the list is being walked must not make the loop skip second or first.
    third.onCall = [&] { lookup->removeListener(&third); };
    lookup->paramsChanged();
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 1);

    // The last registered goes first; removing every listener ends the loop.
    std::vector<int> order;
    // With third gone, second is the last registered and goes first. It removes first before that
    // one's turn, so only 2 gets into the order.
    second.onCall = [&] {
        order.push_back(2);
        lookup->removeListener(&first);
        lookup->removeListener(&second);
    };
    first.onCall = [&] { order.push_back(1); };
    lookup->paramsChanged();
    EXPECT_EQ(order, std::vector<int>({2}));
}

TEST_F(BrowseLookupTest, CopyReplacesEveryParameter)
{
    auto source = RadioStationsLookup::New("Source", "", "", "");
    source->setParam("only-in-source", "1");
    source->setTotal(9);
    auto target = RadioStationsLookup::New("Target", "", "", "");
    target->setParam("only-in-target", "1");
    // Had copy only merged the two maps, "only-in-target" would survive and the comparison below
    // would fail.
    target->copy(source);
    EXPECT_EQ(target->getParams(), source->getParams());
    EXPECT_EQ(target->getTotal(), 9);
    EXPECT_EQ(target->getUrl(), "/api/stations/get");
}

TEST_F(BrowseLookupTest, LegacyLookupReadsMissingValuesAsDefaults)
{
    // The same keys mean different things at the two levels: outside, "tx" is the title, "st" the
    // subtext and "si" the icon switch, while inside "p" the "tx" is the filter text and "st"
    // would be the lookup kind. As "p" has no "st", the kind falls back to 3.
    const auto json = parse(R"({"tx":"Old","st":"Sub","si":true,"in":true,"a":{"u":"/radios/get","p":{"tx":"rock"}}})");
    auto lookup = ServerLookup::New(json);
    EXPECT_EQ(lookup->getKind(), NodeKind::serverLookup);
    EXPECT_EQ(lookup->getUrl(), "/radios/get");
    EXPECT_EQ(lookup->getSubtext(), "Sub");
    EXPECT_TRUE(lookup->getShowIcon());
    EXPECT_TRUE(lookup->getIndent());
    EXPECT_EQ(lookup->getFilterText(), "rock");
    EXPECT_EQ(lookup->getLookupKind(), 3);
    EXPECT_EQ(lookup->getSortBy(), 0);
    EXPECT_TRUE(lookup->getActiveOnly());
    EXPECT_FALSE(lookup->getOfflineOnly());
    EXPECT_EQ(lookup->getGenreID(), 0);

    // Without an action there is neither a URL nor a parameter, and New still returns a lookup
    // instead of null.
    auto bare = ServerLookup::New(parse(R"({"tx":"No action"})"));
    EXPECT_EQ(bare->getUrl(), "");
    EXPECT_TRUE(bare->getParams().empty());

    auto menu = ServerLookup::New("Radios By Genre", "", "", false, false, "", 4, 3, true, false);
    EXPECT_EQ(menu->getUrl(), "/radios/get");
    // The arguments 4, 3, true and false end up as "st", "sb", "ao" and "oo". The empty filter
    // text is stored too, not left out.
    EXPECT_EQ(menu->getParams(), (ServerLookup::Params{{"ao", "1"}, {"oo", "0"}, {"sb", "3"}, {"st", "4"}, {"tx", ""}}));
}

TEST_F(BrowseLookupTest, StationLookupTitleAndFilterLine)
{
    auto lookup = RadioStationsLookup::New("", "", "", "");
    lookup->initDefaults();
    EXPECT_EQ(lookup->getName(), "Popular Stations");
    EXPECT_EQ(lookup->getFilterDescription(), "all Bitrates, all Genres");
    EXPECT_FALSE(lookup->isFilterActive());
    lookup->setMinimumBitrate(128);
    EXPECT_EQ(lookup->getFilterDescription(), ">= 128 kbps, all Genres");
    EXPECT_TRUE(lookup->isFilterActive());

    lookup->setMinimumBitrate(192);
    lookup->setFilterText("jazz");
    // Choosing the user's own stations drops the other filters: the bitrate of 192 goes back to
    // "0" and "jazz" is emptied.
    lookup->setYourRadioStationsIsSelected(true);
    EXPECT_EQ(param(*lookup, "mb"), "0");
    EXPECT_EQ(lookup->getFilterText(), "");
    EXPECT_EQ(lookup->getName(), Resources::Translate("Your Radio Stations"));

    useTable(StringTables::stringsde_txt.text());
    // Going back does not restore the dropped filters, so the German line again says all bitrates
    // and all genres.
    lookup->setYourRadioStationsIsSelected(false);
    EXPECT_EQ(lookup->getName(), "Beliebte Sender");
    EXPECT_EQ(lookup->getFilterDescription(), "alle Bitraten, alle Genres");
}

TEST_F(BrowseLookupTest, StationListLookupWithoutDefaultsListsAll)
{
    auto lookup = StationListsLookup::New("", "", "", "");
    // A missing parameter reads as not selected, so a new lookup lists everything until
    // initDefaults switches to the user's own lists.
    EXPECT_FALSE(lookup->getYourStationListsIsSelected());
    EXPECT_EQ(param(*lookup, "sb"), "<absent>");
    EXPECT_EQ(lookup->getName(), Resources::Translate("All Station Lists"));
    lookup->initDefaults();
    EXPECT_TRUE(lookup->getYourStationListsIsSelected());
}

TEST_F(BrowseLookupTest, OnlyOneTypeFlagIsOnAndResetEmptiesTheSearchText)
{
    auto favorites = FavoritesLookup::New("", "", "", "");
    favorites->setRadioStationsIsSelected(true);
    // Turning on one type turns off the one chosen before, and with any type on, "all" is off.
    favorites->setPlaylistsIsSelected(true);
    EXPECT_FALSE(favorites->getAllIsSelected());
    EXPECT_FALSE(favorites->getRadioStationsIsSelected());
    EXPECT_TRUE(favorites->getPlaylistsIsSelected());
    EXPECT_EQ(favorites->getFilterDescription(), Resources::Translate("Playlists only"));
    EXPECT_TRUE(favorites->isFilterActive());

    favorites->setFilterText("x");
    CallingListener listener;
    favorites->addListener(&listener);
    // One reset changes both the text and the type flag but must notify only once. The listener is
    // added after the setters, so it counts nothing else. With false the search text is emptied;
    // the playlist test below shows that true keeps it.
    favorites->resetFilters(false);
    EXPECT_EQ(favorites->getFilterText(), "");
    EXPECT_TRUE(favorites->getAllIsSelected());
    EXPECT_FALSE(favorites->getPlaylistsIsSelected());
    EXPECT_EQ(listener.calls, 1);

    auto recent = RecentlyPlayedLookup::New("", "", "", "");
    recent->initDefaults();
    EXPECT_EQ(recent->getName(), Resources::Translate("Recently Played"));
    EXPECT_EQ(recent->getUrl(), "/api/recentlyplayed/get");
}

TEST_F(BrowseLookupTest, LogTimePeriodSetsFromAndLeavesTo)
{
    auto log = LogLookup::New("", "", "", "");
    log->initDefaults();
    EXPECT_EQ(log->getFrom(), Options::getStartupTimestamp());
    // Period 1 starts at time zero and period 0 at the program's startup. The end of the range is
    // not touched.
    log->setTimePeriod(1);
    EXPECT_EQ(log->getFrom(), Time(0));
    EXPECT_EQ(log->getTo(), Time(0));
    log->setTimePeriod(0);
    EXPECT_EQ(log->getFrom(), Options::getStartupTimestamp());
    EXPECT_EQ(log->getUrl(), "api/log/get");
    // An empty object gives a null pointer, not a lookup with defaults, so callers have to check
    // the result.
    EXPECT_EQ(LogLookup::New(parse("{}")), nullptr);
}

TEST_F(BrowseLookupTest, LocalLookupsKeepTheirConstructorPaging)
{
    auto tracks = AllTracksLookup::New("", "", "", "");
    tracks->initDefaults();
    // Unlike the menu lookup above, this one has no "ao" even after initDefaults.
    EXPECT_EQ(param(*tracks, "ao"), "<absent>");
    EXPECT_EQ(tracks->getName(), Resources::Translate("Tracks"));
    tracks->setPinnedOnly(true);
    EXPECT_EQ(tracks->getFilterDescription(), Resources::Translate("All") + ", " + Resources::Translate("Pinned Tracks"));

    auto playlists = PlaylistsLookup::New("", "", "", "");
    playlists->setFilterText("keep");
    playlists->resetFilters(true);
    EXPECT_EQ(playlists->getFilterText(), "keep");
    EXPECT_EQ(playlists->getName(), Resources::Translate("Your Playlists"));
}
