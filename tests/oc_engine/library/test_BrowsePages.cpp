/*
 * Requests the library's navigation pages and compares each returned tree, row by row, with a
 * table of expected rows. The fixture's request sends one operation with its own context, waits
 * for the matching onLibraryNodePrepared event and returns the page in it; expectPage then checks
 * the root and hands the children to expectRows. Expected texts go through the same translation
 * table as the page, so they must be built while the library is loaded in the test's language.
 * Most tests end with expectOneAnswerEach, which catches answers that arrive late or twice.
 * Derived fixtures repeat parts of this in German and French.
 */
#include "oc_LibraryFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace oc
{
namespace
{

using NodePtr = ReferenceCountedObjectPtr<OVNode>;
using Request = void (ILibrary::*)(void*, ReferenceCountedObjectPtr<IOVNode>);

// Marks a row without navigation data. expectRows branches on it, so a page entry whose real
// navigation kind were -1 could not be described with these rows.
constexpr int32_t none = -1;

// One child of a page: kind 3 separator, 13 header or the screen's navigation kind. Texts are the stored
// ones (names and tooltips already translated).
struct Row
{
    int32_t kind;
    std::string name;
    std::string icon;
    std::string tooltip;
    // Rows built from the first four fields alone keep both defaults and stand for separators and
    // headers.
    int32_t navigationKind = none;
    int32_t value = none;
};

Row separator()
{
    return { NodeKind::separator, "", "", "" };
}

// Translates at the time of the call, so a header built before the fixture has set its language
// could hold the wrong text.
Row header(const char* key)
{
    return { NodeKind::groupHeader, Resources::Translate(key), "", "" };
}

// The screen kind is the same for the entries of one page; navigation kind and value tell them
// apart. For example, entry(kind, "96 kbps", 2, 96) is the quality filter with value 96.
Row entry(int32_t screenKind, const char* key, int32_t navigationKind, int32_t value, const std::string& icon = "")
{
    return { screenKind, Resources::Translate(key), icon, "", navigationKind, value };
}

// A search field has the value 0 and the icon "search". Its navigation kind is 0 except on the log
// page, which passes 1.
Row search(int32_t screenKind, const char* nameKey, const char* tooltipKey, int32_t navigationKind = 0)
{
    return { screenKind, Resources::Translate(nameKey), "search", Resources::Translate(tooltipKey), navigationKind, 0 };
}

// Copies the children into counted pointers so that tests can index them and keep them. The
// const_cast is needed because the root hands out const references while NodePtr points to a
// mutable node.
std::vector<NodePtr> childrenOf(const OVNode& root)
{
    std::vector<NodePtr> children;
    for (const OVNode& child : root.getChildren())
        children.push_back(const_cast<OVNode*>(&child));
    return children;
}

// Compares a run of children that starts at index first; children before and after it are ignored.
// That lets a test check one group of a page, and it is why expectPage compares the total count
// itself.
void expectRows(const OVNode& page, const std::vector<Row>& rows, size_t first = 0)
{
    const auto children = childrenOf(page);
    // Must be fatal: with too few children the loop below would index past the end.
    ASSERT_LE(first + rows.size(), children.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Positions in the trace count from 1, so "child 3" is index 2.
        SCOPED_TRACE("child " + std::to_string(first + i + 1) + " \"" + rows[i].name + "\"");
        const auto& child = children[first + i];
        const auto data = child->getData();
        EXPECT_EQ(child->getParent().get(), &page);
        // The pages are flat: a group is a header followed by its entries as siblings, not a
        // parent with children.
        EXPECT_TRUE(child->getChildren().empty());
        EXPECT_EQ(data->getKind(), rows[i].kind);
        EXPECT_EQ(data->getName(), rows[i].name);
        EXPECT_EQ(data->getIcon(), rows[i].icon);
        EXPECT_EQ(data->getTooltip(), rows[i].tooltip);
        EXPECT_EQ(data->getAccessibilityLabel(), "");
        EXPECT_FALSE(data->getIsDisabled());
        EXPECT_FALSE(data->getIsSecondary());
        const auto* navigation = dynamic_cast<const OVBrowseNavigation*>(data.get());
        // Separators and headers must not carry navigation data at all, so a successful cast is an
        // error here. The continue is needed because there is nothing further to compare and
        // navigation is null.
        if (rows[i].navigationKind == none)
        {
            EXPECT_EQ(navigation, nullptr);
            continue;
        }
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->getNavigationKind(), rows[i].navigationKind);
        EXPECT_EQ(navigation->getValue(), rows[i].value);
    }
}

// Checks the root as well as its rows: a plain node without parent, icon or tooltip whose name is
// the translated title.
void expectPage(const OVNode& page, const char* titleKey, const std::vector<Row>& rows)
{
    const auto data = page.getData();
    EXPECT_EQ(data->getKind(), NodeKind::plain);
    EXPECT_EQ(data->getName(), Resources::Translate(titleKey));
    EXPECT_EQ(data->getIcon(), "");
    EXPECT_EQ(data->getTooltip(), "");
    EXPECT_EQ(page.getParent(), nullptr);
    // Catches surplus children, which expectRows would let pass. It is not fatal, so a page of the
    // wrong length still gets its rows compared where there are enough of them.
    EXPECT_EQ(childrenOf(page).size(), rows.size());
    expectRows(page, rows);
}

// Gives five rows. The value of an entry is its bit rate in kbps, and 0 stands for no restriction.
std::vector<Row> qualityGroup()
{
    const int32_t kind = NodeKind::radioStationsNavigation;
    return { header("Quality"), entry(kind, "All", 2, 0), entry(kind, "96 kbps", 2, 96),
             entry(kind, "128 kbps", 2, 128), entry(kind, "192 kbps", 2, 192) };
}

// The genre group as the page must show it: the top-level genres of the loaded list, in its order.
std::vector<Row> genreGroup(bool german)
{
    // Genre::Get() is filled when the library loads, so this must run after that. The names come
    // from the genre itself and not from the translation table, which is why the caller has to say
    // which language it expects.
    const int32_t kind = NodeKind::radioStationsNavigation;
    std::vector<Row> rows { header("Genre"), entry(kind, "All", 3, 0) };
    for (const Genre& genre : Genre::Get())
        if (genre.ParentGenreID() == 0)
            rows.push_back({ kind, german ? genre.Name_de() : genre.Name_en(), "", "", 3,
                             static_cast<int32_t>(genre.GenreID()) });
    return rows;
}

// Joins the groups in the given order. Separators between groups are not added here; the caller
// passes each as a part of its own, as in { separator() }.
std::vector<Row> concat(std::vector<std::vector<Row>> parts)
{
    std::vector<Row> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class BrowsePagesTest : public test::LibraryFixture
{
protected:
    // The default argument lets the test framework create the fixture without arguments, while
    // derived fixtures pass another language.
    explicit BrowsePagesTest(const std::string& language = "en") : LibraryFixture(language) {}

    void SetUp() override { createLoadedLibrary(); }

    // Sends the request with a context of its own and returns the page of its one answer, after checking
    // that the answer carries the context and the request node unchanged.
    NodePtr request(Request operation, ReferenceCountedObjectPtr<IOVNode> node = nullptr)
    {
        // The address of an array element serves as a distinct, non-null context. After 16
        // requests the addresses repeat: the 17th gets the first one again, so earlier answers
        // have to be discounted.
        void* context = &contexts[nextContext++ % contexts.size()];
        // Taken before the request is sent; otherwise a quick answer would be counted as an old
        // one and the wait would run out.
        const size_t before = answersTo(context).size();
        (library.get()->*operation)(context, node);
        // The predicate runs under the recorder's lock: it reads the events it is given.
        EXPECT_TRUE(events.waitFor([&](const std::vector<test::LibraryEventRecorder::Event>& all)
                                   { return answersIn(all, context).size() > before; }));
        // Read again after the wait, so a second answer that is already there makes the count
        // before + 2 and fails. One that comes later is left to expectOneAnswerEach.
        const auto answers = answersTo(context);
        if (answers.size() != before + 1)
        {
            ADD_FAILURE() << "no single answer";
            return nullptr;
        }
        const auto& answer = answers.back();
        EXPECT_EQ(answer.objects.at(0).get(), node.get()) << "the request node comes back unchanged";
        // An answer of another type turns into null here. The failure is recorded without ending
        // the test, so callers must assert on the result before they use it.
        NodePtr page = dynamic_cast<OVNode*>(answer.objects.at(1).get());
        EXPECT_NE(page, nullptr);
        return page;
    }

    std::vector<test::LibraryEventRecorder::Event> answersTo(void* context) const
    {
        return answersIn(events.events(), context);
    }

    // Works on the list it is given and takes no lock, so it can serve the wait predicate as well
    // as answersTo, which passes a copy of the events.
    static std::vector<test::LibraryEventRecorder::Event>
    answersIn(const std::vector<test::LibraryEventRecorder::Event>& all, void* context)
    {
        std::vector<test::LibraryEventRecorder::Event> answers;
        for (const auto& event : all)
            if (event.name == "onLibraryNodePrepared" && event.context == context)
                answers.push_back(event);
        return answers;
    }

    // Once every queued request has run and its answer has been delivered, no further answer arrives.
    void expectOneAnswerEach(size_t requests)
    {
        // The fence lets the queued requests finish, and the flush then delivers the events they
        // posted; in the other order an answer could still be under way. The count covers the
        // whole test and not just the last request, so pass the total.
        ASSERT_TRUE(fence());
        ASSERT_TRUE(flushListener());
        EXPECT_EQ(events.count("onLibraryNodePrepared"), requests);
    }

    // The two sort entries share navigation kind 6 and differ by value: 0 by name, 1 manual. The
    // last row is written out because it has a tooltip, which entry always leaves empty.
    static std::vector<Row> favoritesRows()
    {
        const int32_t kind = NodeKind::favoritesNavigation;
        return { separator(),
                 search(kind, "Search", "Search"),
                 separator(),
                 entry(kind, "All", 2, 0),
                 entry(kind, "Radios", 3, 0),
                 entry(kind, "Personal Radios", 4, 0),
                 entry(kind, "Playlists", 5, 0),
                 separator(),
                 header("Sort By"),
                 entry(kind, "Sort By Name", 6, 0),
                 entry(kind, "Sort Manually", 6, 1),
                 separator(),
                 { kind, Resources::Translate("Favorites Manager"), "", Resources::Translate("Favorites Manager"), 1, 0 } };
    }

    // The ten rows that come before the quality group on the full page, closing separator
    // included. The three station categories share navigation kind 1 and are told apart by the
    // values 0, 1 and 2. The positions used in the German test depend on this length.
    static std::vector<Row> radioStationsFixedRows()
    {
        const int32_t kind = NodeKind::radioStationsNavigation;
        return { separator(),
                 search(kind, "Search Radios", "Search Radios"),
                 separator(),
                 entry(kind, "Your Radio Stations", 4, 0),
                 entry(kind, "New Radio Station...", 5, 0),
                 separator(),
                 entry(kind, "Popular Radios", 1, 0, StringUtils::GetImageName("PopularRadios")),
                 entry(kind, "Recommended Radios", 1, 1, StringUtils::GetImageName("RecommendedRadios")),
                 entry(kind, "New Radios", 1, 2, StringUtils::GetImageName("NewRadios")),
                 separator() };
    }

    // Starts with two separators in a row, as does the compact radio stations page. The name is
    // translated but the tooltip is a literal, so the two differ even in English: "Station Lists"
    // against "station lists".
    static std::vector<Row> compactStationListRows()
    {
        return { separator(), separator(),
                 // The tooltip key has no table entry: it stays as written in every language.
                 { NodeKind::stationListsNavigation, Resources::Translate("Search Station Lists"), "search",
                   "Search station lists", 0, 0 },
                 separator() };
    }

    // Never resized after construction, so the addresses handed out as contexts stay valid and
    // distinct. The stored numbers are not used.
    std::vector<int> contexts = std::vector<int>(16);
    size_t nextContext = 0;
};

TEST_F(BrowsePagesTest, FavouritesAndRecentlyPlayedPages)
{
    const auto favorites = request(&ILibrary::getBrowseFavorites);
    ASSERT_NE(favorites, nullptr);
    expectPage(*favorites, "Favorites", favoritesRows());

    const auto recent = request(&ILibrary::getBrowseRecentlyPlayed);
    ASSERT_NE(recent, nullptr);
    const int32_t kind = NodeKind::recentlyPlayedNavigation;
    // Navigation kind 1 is "All" here, and 2 is stations only, where the favourites page has its manager.
    expectPage(*recent, "Recently Played",
               { separator(), search(kind, "Search", "Search"), separator(), entry(kind, "All", 1, 0),
                 entry(kind, "Radios", 2, 0), entry(kind, "Personal Radios", 3, 0), entry(kind, "Playlists", 4, 0) });
    expectOneAnswerEach(2);
}

TEST_F(BrowsePagesTest, FullRadioStationsPageHasQualityAndTopLevelGenres)
{
    const auto page = request(&ILibrary::getBrowseRadioStations);
    ASSERT_NE(page, nullptr);
    // Kept in a variable because its size is compared below with a count that comes from the
    // database.
    const auto genres = genreGroup(false);
    expectPage(*page, "Radio Stations",
               concat({ radioStationsFixedRows(), qualityGroup(), { separator() }, genres }));

    // The shipped table has top-level genres and sub-genres; only the former are listed, each once.
    int topLevel = 0;
    // Counted by SQL because genreGroup reads the same loaded list as the page: if genres were
    // lost while loading, page and expectation would still agree.
    query(databasePath(), "SELECT COUNT(*) FROM Genre WHERE ParentGenreID = 0", "",
          [&](sqlite3_stmt* statement) { topLevel = sqlite3_column_int(statement, 0); });
    int all = 0;
    query(databasePath(), "SELECT COUNT(*) FROM Genre", "",
          [&](sqlite3_stmt* statement) { all = sqlite3_column_int(statement, 0); });
    EXPECT_GT(topLevel, 0);
    // Makes sure that sub-genres exist, without which the filter for top-level genres would not be
    // tested.
    EXPECT_GT(all, topLevel);
    // The 2 stands for the header and the "All" entry, so with 10 top-level genres the group has
    // 12 rows.
    EXPECT_EQ(genres.size(), static_cast<size_t>(2 + topLevel));
    expectOneAnswerEach(1);
}

TEST_F(BrowsePagesTest, CompactRadioStationsPageAndDistinctTrees)
{
    // Both pages are held at the same time, so different addresses really mean different objects
    // and not memory that was used again.
    const auto first = request(&ILibrary::getFilterRadioStations);
    const auto second = request(&ILibrary::getFilterRadioStations);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int32_t kind = NodeKind::radioStationsNavigation;
    expectPage(*first, "Radio Stations",
               concat({ { separator(), separator(), search(kind, "Search Radios", "Search Radios"), separator() },
                        qualityGroup(), { separator() }, genreGroup(false) }));

    EXPECT_NE(first.get(), second.get());
    const auto a = childrenOf(*first);
    const auto b = childrenOf(*second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Nodes and their data are compared separately, since new nodes could still share one data
        // object.
        EXPECT_NE(a[i].get(), b[i].get());
        EXPECT_NE(a[i]->getData().get(), b[i]->getData().get());
    }
    // Changing one tree leaves the other as it was.
    dynamic_cast<OVBrowseNavigation*>(a[2]->getData().get())->setValue(7);
    // Index 2 is the search field, after the two leading separators. Its value starts at 0, so 7
    // would show up here if the trees shared data.
    EXPECT_EQ(dynamic_cast<OVBrowseNavigation*>(b[2]->getData().get())->getValue(), 0);
    expectOneAnswerEach(2);
}

TEST_F(BrowsePagesTest, StationListsAndPlaylistsPages)
{
    const auto full = request(&ILibrary::getBrowseStationLists);
    const auto compact = request(&ILibrary::getFilterStationLists);
    const auto playlists = request(&ILibrary::getBrowsePlaylists);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(compact, nullptr);
    ASSERT_NE(playlists, nullptr);

    // In the table for the full page, the two "Browse" entries share navigation kind 1 and are
    // chosen by value: 3 for all lists, 2 for new ones.
    const int32_t lists = NodeKind::stationListsNavigation;
    expectPage(*full, "Personal Radios",
               { separator(), search(lists, "Search Station Lists", "Search Station Lists"), separator(),
                 entry(lists, "Your Personal Radios", 2, 0), entry(lists, "New Personal Radio...", 3, 0), separator(),
                 header("Browse"), entry(lists, "All Station Lists", 1, 3), entry(lists, "New Personal Radios", 1, 2) });
    expectPage(*compact, "Personal Radios", compactStationListRows());
    // Kind 0 is the user's own playlists here, not a search field; there is no trailing separator.
    const int32_t kind = NodeKind::playlistsNavigation;
    expectPage(*playlists, "Playlists",
               { separator(), entry(kind, "Your Playlists", 0, 0), entry(kind, "New Playlist...", 1, 0) });
    expectOneAnswerEach(3);
}

TEST_F(BrowsePagesTest, AllTracksAndLogPages)
{
    const auto lookup = AllTracksLookup::New("Tracks", "", "", "");
    // Unlike the other pages, this request takes a node, whose data carries the lookup that the
    // library fills in.
    NodePtr node = OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks, lookup, "Tracks", "", "", ""));
    const auto tracks = request(&ILibrary::getBrowseAllTracks, node);
    ASSERT_NE(tracks, nullptr);
    const int32_t kind = NodeKind::allTracksNavigation;
    // The four sort entries share navigation kind 1, with the values 0 to 3 as sort order.
    // Separators, search field, header and entries make the eight rows that a later test counts.
    expectPage(*tracks, "Tracks",
               { separator(), search(kind, "Search", "Search"), separator(), header("Sort By"),
                 entry(kind, "Sort By Title", 1, 0), entry(kind, "Sort By Artist", 1, 1),
                 entry(kind, "Sort By Recorded", 1, 2), entry(kind, "Sort By Source", 1, 3) });

    const auto log = request(&ILibrary::getBrowseLog);
    ASSERT_NE(log, nullptr);
    const int32_t logKind = NodeKind::logNavigation;
    // The log's search field is navigation kind 1 and its categories kind 0; the page ends with a separator.
    expectPage(*log, "Log",
               { separator(), search(logKind, "Search", "Search", 1), separator(), header("Category"),
                 entry(logKind, "All", 0, 0), entry(logKind, "General", 0, 1),
                 entry(logKind, "Streaming & Recording", 0, 2), entry(logKind, "Library", 0, 3), separator(),
                 header("Time Period"), entry(logKind, "Application Start", 2, 0),
                 entry(logKind, "Everything", 2, 1), separator() });
    expectOneAnswerEach(2);
}

TEST_F(BrowsePagesTest, AllTracksRequestHandsTheSourceAndItsListToTheLookup)
{
    const auto lookup = AllTracksLookup::New("Tracks", "", "", "");
    // A new lookup is empty, so whatever it holds after the request was put there by the library.
    EXPECT_EQ(lookup->getTrackSource(), nullptr);
    EXPECT_EQ(lookup->getTrackList(), nullptr);
    NodePtr node = OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks, lookup, "Tracks", "", "", ""));

    ASSERT_NE(request(&ILibrary::getBrowseAllTracks, node), nullptr);
    const auto source = lookup->getTrackSource();
    const auto list = lookup->getTrackList();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(source->getKind(), NodeKind::allTracks);
    // Compares addresses: an equal but separate source would not do.
    EXPECT_EQ(source.get(), library->getAllTracksNode()->getData().get()) << "the shared all-tracks source";
    EXPECT_EQ(list->getOwner().get(), source.get());
    EXPECT_EQ(list->getCount(), 0) << "a library without recordings has an empty list";

    // The same node is sent again, with its lookup already filled. The library must hand over the
    // same source and list, not new ones.
    ASSERT_NE(request(&ILibrary::getBrowseAllTracks, node), nullptr);
    EXPECT_EQ(lookup->getTrackSource().get(), source.get());
    EXPECT_EQ(lookup->getTrackList().get(), list.get());
    expectOneAnswerEach(2);
}

// The log lookup shares node kind 20: a request carrying it, or carrying no browse data at all, is still
// answered and leaves what it carries alone.
TEST_F(BrowsePagesTest, AllTracksRequestWithOtherParametersIsAnsweredAndChangesNothing)
{
    const auto logLookup = LogLookup::New("Log", "", "", "");
    // Category, period and filter text are set to recognisable values, so a request that reset or
    // overwrote the lookup would change the parameters compared below.
    logLookup->setCategory(2);
    logLookup->setTimePeriod(1);
    logLookup->setFilterText("needle");
    const auto paramsBefore = logLookup->getParams();
    NodePtr logNode = OVNode::New(OVBrowseNodeData::New(NodeKind::browseLog, logLookup, "Log", "", "", ""));
    const NodePtr plainNode = OVNode::New(OVNodeData::New(NodeKind::browseAllTracks, "Tracks", "", "", ""));
    // Browse data without a lookup, a case of its own beside plain node data, which is no browse
    // data at all.
    const NodePtr withoutParams =
        OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks, nullptr, "Tracks", "", "", ""));

    // The empty pointer adds the fourth case, a request without a node. request then expects null
    // to come back as the request node.
    for (const auto& node : { logNode, plainNode, withoutParams, NodePtr() })
    {
        const auto page = request(&ILibrary::getBrowseAllTracks, node);
        ASSERT_NE(page, nullptr);
        // Eight rows make up the complete page, so none of these requests gets a shortened one.
        EXPECT_EQ(childrenOf(*page).size(), 8u);
    }
    EXPECT_EQ(logLookup->getParams(), paramsBefore);
    EXPECT_EQ(logLookup->getCategory(), 2);
    EXPECT_EQ(logLookup->getTimePeriod(), 1);
    expectOneAnswerEach(4);
    // Answering is not enough: the odd parameters must not have led to an error in the trace
    // either, as a failed cast or a null access that was caught would.
    EXPECT_TRUE(traceLines("ERROR", "doGetBrowseAllTracks").empty());
}

TEST_F(BrowsePagesTest, GenreListWithoutTopLevelGenresGivesHeaderAndAllOnly)
{
    // The genres are read when a library loads, so the table is changed between releasing one
    // library and creating the next. Afterwards no genre has parent 0.
    releaseLibrary();
    execute(databasePath(), "UPDATE Genre SET ParentGenreID = 1 WHERE ParentGenreID = 0");
    createLoadedLibrary();

    const auto page = request(&ILibrary::getBrowseRadioStations);
    ASSERT_NE(page, nullptr);
    // The genres are still loaded, so the short group comes from the filter and not from an empty
    // list.
    ASSERT_FALSE(Genre::Get().empty());
    const int32_t kind = NodeKind::radioStationsNavigation;
    expectPage(*page, "Radio Stations",
               concat({ radioStationsFixedRows(), qualityGroup(), { separator(), header("Genre"), entry(kind, "All", 3, 0) } }));
}

class GermanBrowsePagesTest : public BrowsePagesTest
{
protected:
    GermanBrowsePagesTest() : BrowsePagesTest("de") {}
};

TEST_F(GermanBrowsePagesTest, GenresAreGermanAndUntranslatedKeysStay)
{
    // Confirms that the fixture's language is in force; expected rows built under another one
    // would prove nothing about German.
    ASSERT_EQ(Options::Lang(), "de");
    const auto page = request(&ILibrary::getBrowseRadioStations);
    ASSERT_NE(page, nullptr);
    const auto genres = genreGroup(true);
    expectPage(*page, "Radio Stations", concat({ radioStationsFixedRows(), qualityGroup(), { separator() }, genres }));
    // The German names differ from the English ones for some genre, so the check above is not vacuous.
    bool someDiffer = false;
    for (const Genre& genre : Genre::Get())
        someDiffer = someDiffer || (genre.ParentGenreID() == 0 && genre.Name_de() != genre.Name_en());
    EXPECT_TRUE(someDiffer);
    // Index 1 is the search field, right after the first separator. The literal text is needed
    // because the tables above use the same translation as the page and would also match if
    // nothing were translated.
    EXPECT_EQ(childrenOf(*page)[1]->getData()->getName(), "Sender suchen");
    // Ten fixed rows take indices 0 to 9, the "Quality" header is 10 and "All" is 11, which puts
    // "96 kbps" at 12. It has the same text in German.
    EXPECT_EQ(childrenOf(*page)[12]->getData()->getName(), "96 kbps");

    const auto compact = request(&ILibrary::getFilterStationLists);
    ASSERT_NE(compact, nullptr);
    expectPage(*compact, "Personal Radios", compactStationListRows());
    EXPECT_EQ(childrenOf(*compact)[2]->getData()->getTooltip(), "Search station lists");
    EXPECT_NE(childrenOf(*compact)[2]->getData()->getName(), "Search Station Lists") << "the name is translated";
}

// Only "de" exactly picks the German genre names; any other code reads English.
class FrenchBrowsePagesTest : public BrowsePagesTest
{
protected:
    // Takes a language that is neither English nor German, to reach the fallback for genre names.
    FrenchBrowsePagesTest() : BrowsePagesTest("fr") {}
};

TEST_F(FrenchBrowsePagesTest, GenresAreEnglish)
{
    ASSERT_EQ(Options::Lang(), "fr");
    const auto page = request(&ILibrary::getFilterRadioStations);
    ASSERT_NE(page, nullptr);
    const auto genres = genreGroup(false);
    // Skips the group's header and "All" and compares the genres at the end of the page. With 22
    // children and a group of 12 rows, the first genre is at 22 - 12 + 2 = 12, and the ten genres
    // reach the last child.
    expectRows(*page, std::vector<Row>(genres.begin() + 2, genres.end()), childrenOf(*page).size() - genres.size() + 2);
}

} // namespace
} // namespace oc
