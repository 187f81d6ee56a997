#include "oc_LibraryFixture.h"
#include "oc_StoredSources.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_engine/library/oc_TrackSourceOrder.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

class LibraryFavoritesTest : public LibraryFixture
{
protected:
    enum class Kind
    {
        station,
        personalRadio,
        playlist
    };

    // Stores a started favourite of that kind at the manual position.
    void storeFavorite(Kind kind, const std::string& name, int order)
    {
        int64_t id = 0;
        std::string table;
        {
            StoredSources stored(databasePath());
            switch (kind)
            {
            case Kind::station: id = stored.station(name)->getID(); table = "Radio"; break;
            case Kind::personalRadio: id = stored.personalRadio(name)->getID(); table = "PersonalRadio"; break;
            case Kind::playlist: id = stored.playlist(name)->getID(); table = "Playlist"; break;
            }
        }
        execute(databasePath(), "UPDATE " + table + " SET UserStarted = 1, Favorite = 1, FavoriteSortOrder = "
                                    + std::to_string(order) + " WHERE " + table + "ID = " + std::to_string(id));
    }

    void startPlaylist(const std::string& name)
    {
        int64_t id = 0;
        {
            StoredSources stored(databasePath());
            id = stored.playlist(name)->getID();
        }
        execute(databasePath(), "UPDATE Playlist SET UserStarted = 1 WHERE PlaylistID = " + std::to_string(id));
    }

    // The result node of the next answer to the request.
    ReferenceCountedObjectPtr<OVNode> answer(const std::function<void()>& request)
    {
        const size_t before = events.count("onLibraryNodePrepared");
        request();
        EXPECT_TRUE(events.waitForCount("onLibraryNodePrepared", before + 1));
        const auto event = events.named("onLibraryNodePrepared").back();
        EXPECT_EQ(event.context, this);
        return dynamic_cast<OVNode*>(event.objects[1].get());
    }

    static std::vector<std::string> childNames(const ReferenceCountedObjectPtr<OVNode>& node)
    {
        std::vector<std::string> names;
        for (const OVNode& child : node->getChildren())
            names.push_back(child.getData()->getName());
        return names;
    }

    ReferenceCountedObjectPtr<OVNode> favorites(ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations = true,
                                                bool personalRadios = true, bool playlists = true)
    {
        return answer([&] { library->getFavorites(this, node, sortOrder, stations, personalRadios, playlists); });
    }
};

TEST_F(LibraryFavoritesTest, OnlyAFavoritesLookupFilters)
{
    storeFavorite(Kind::station, "Night Blues", 0);
    storeFavorite(Kind::playlist, "BLUE SKY", 0);
    storeFavorite(Kind::personalRadio, "Green Radio", 0);
    createLoadedLibrary();

    auto lookup = FavoritesLookup::New("Find", "", "", "");
    lookup->setFilterText("blue");
    EXPECT_EQ(childNames(favorites(OVNode::New(lookup.get()), 0)), std::vector<std::string>({ "BLUE SKY", "Night Blues" }));

    const std::vector<std::string> all({ "BLUE SKY", "Green Radio", "Night Blues" });
    EXPECT_EQ(childNames(favorites(library->getFavoritesNode(), 0)), all);
    // Kind 17 without being a lookup has no filter text to offer.
    EXPECT_EQ(childNames(favorites(OVNode::New(OVNodeData::New(NodeKind::favoritesLookup, "blue", "", "", "")), 0)),
              all);
    EXPECT_EQ(childNames(favorites(nullptr, 0)), all);
}

TEST_F(LibraryFavoritesTest, OnlySortOrderOneIsManual)
{
    storeFavorite(Kind::station, "alpha", 0);
    storeFavorite(Kind::playlist, "Zeta", 0);
    storeFavorite(Kind::personalRadio, "Radio 1", 1);
    storeFavorite(Kind::station, "Radio", 1);
    createLoadedLibrary();
    EXPECT_EQ(childNames(favorites(nullptr, 1)), std::vector<std::string>({ "Zeta", "alpha", "Radio", "Radio 1" }));
    for (const int byName : { 0, 2, -1 })
        EXPECT_EQ(childNames(favorites(nullptr, byName)), std::vector<std::string>({ "Radio", "Radio 1", "Zeta", "alpha" }))
            << byName;
}

TEST_F(LibraryFavoritesTest, KindsAreIncludedByTheirFlagsAndTheRootSharesTheTemplateData)
{
    storeFavorite(Kind::station, "Station", 0);
    storeFavorite(Kind::personalRadio, "Personal", 0);
    storeFavorite(Kind::playlist, "Playlist", 0);
    createLoadedLibrary();
    struct Case
    {
        bool stations, personalRadios, playlists;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { false, false, false, {} },
        { true, false, false, { "Station" } },
        { false, true, false, { "Personal" } },
        { false, false, true, { "Playlist" } },
        { true, false, true, { "Playlist", "Station" } },
    };
    for (const Case& c : cases)
    {
        auto node = favorites(nullptr, 0, c.stations, c.personalRadios, c.playlists);
        EXPECT_EQ(childNames(node), c.names);
        EXPECT_EQ(node->getData(), library->getFavoritesNode()->getData());
    }
}

TEST(TrackSourceOrderTest, NamesCompareByteWiseAndPositionsFirst)
{
    auto source = [](const std::string& name, int order)
    {
        ReferenceCountedObjectPtr<OVTrackSource> station(Radio::New().get());
        station->setName(name);
        station->setFavoriteSortOrder(order);
        return station;
    };
    struct Case
    {
        std::string a;
        int aOrder;
        std::string b;
        int bOrder;
        bool byName;
        bool byOrder;
    };
    const Case cases[] = {
        { "Radio", 0, "Radio 1", 0, true, true },
        { "Zeta", 0, "alpha", 0, true, true },
        { "zulu", 0, "\xc3\x84rger", 0, true, true },
        { "alpha", -1, "Zeta", 0, false, true },
        { "Zeta", 3, "alpha", 2, true, false },
        { "Same", 0, "Same", 0, false, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrackSourceByName(source(c.a, c.aOrder), source(c.b, c.bOrder)), c.byName) << c.a << " " << c.b;
        EXPECT_EQ(TrackSourceByFavoriteSortOrder(source(c.a, c.aOrder), source(c.b, c.bOrder)), c.byOrder)
            << c.a << " " << c.b;
    }
}

TEST_F(LibraryFavoritesTest, SelectionListsStartWithTheNewItemOnlyWhenAsked)
{
    startPlaylist("Mix");
    createLoadedLibrary();

    auto personal = answer([&] { library->getPersonalRadioSelection(this, nullptr, true); });
    ASSERT_EQ(personal->getChildren().size(), 1u);
    const auto item = personal->getChildren().begin()->getData();
    EXPECT_EQ(item->getKind(), NodeKind::newPersonalRadio);
    EXPECT_EQ(item->getName(), Resources::Translate("New Personal Radio..."));
    EXPECT_EQ(item->getIcon(), "pluslight@2x.png");
    EXPECT_EQ(personal->getData(), library->getPersonalRadioSelectionNode()->getData());
    EXPECT_TRUE(answer([&] { library->getPersonalRadioSelection(this, nullptr, false); })->getChildren().empty());

    auto playlists = answer([&] { library->getPlaylistSelection(this, nullptr, true); });
    ASSERT_EQ(playlists->getChildren().size(), 2u);
    const auto newPlaylist = playlists->getChildren().begin()->getData();
    EXPECT_EQ(newPlaylist->getKind(), NodeKind::newPlaylist);
    EXPECT_EQ(newPlaylist->getName(), Resources::Translate("New Playlist..."));
    EXPECT_EQ(newPlaylist->getIcon(), "");
    EXPECT_EQ(childNames(playlists)[1], "Mix");
    EXPECT_EQ(childNames(answer([&] { library->getPlaylistSelection(this, nullptr, false); })),
              std::vector<std::string>({ "Mix" }));
}

} // namespace
} // namespace oc::test
