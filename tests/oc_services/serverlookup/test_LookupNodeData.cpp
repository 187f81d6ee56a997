/*
 * Checks that the general node factory builds and copies lookups. The fixture runs
 * installLookupNodeData() ahead of the factory calls; OVNodeData::New then picks the class by the
 * number in "t", and Copy by the kind of its source. Kinds that cannot be built or copied end in
 * an OrvaException, whose text is part of what is tested.
 */
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_services/serverlookup/oc_LookupNodeData.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

using namespace oc;

namespace
{
// Turns both outcomes into text, so that one table can list built and refused kinds side by side.
// An exception of another type is not caught and fails the test.
std::string refusal(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    try
    {
        OVNodeData::New(document);
    }
    catch (const OrvaException& e)
    {
        return e.what();
    }
    return "<built>";
}

class LookupNodeDataTest : public ::testing::Test
{
protected:
    LookupNodeDataTest() { installLookupNodeData(); }
};
} // namespace

TEST_F(LookupNodeDataTest, TheFactoryBuildsTheLookupKinds)
{
    rapidjson::Document document;
    document.Parse(R"({"t":11,"tx":"Root","to":7,"p":{"mb":128}})");
    auto stations = OVNodeData::New(document);
    auto* radio = dynamic_cast<RadioStationsLookup*>(stations.get());
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->getTotal(), 7);
    // The JSON holds a number, the lookup keeps text, and the getter gives the number back.
    EXPECT_EQ(radio->getMinimumBitrate(), 128);

    document.Parse(R"({"t":12,"tx":"Lists"})");
    EXPECT_NE(dynamic_cast<StationListsLookup*>(OVNodeData::New(document).get()), nullptr);

    // This one goes through OVNode::New, which uses the same factory for the data inside the node.
    document.Parse(R"({"t":2,"tx":"Old","a":{"u":"/radios/get","p":{"st":5}}})");
    auto node = OVNode::New(document);
    auto* legacy = dynamic_cast<ServerLookup*>(node->getData().get());
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->getLookupKind(), 5);
}

TEST_F(LookupNodeDataTest, RefusedKindsKeepTheirMessages)
{
    // The messages are searched for within the exception text, which may hold more around them. An
    // object without "t" is built, not refused.
    const std::pair<const char*, const char*> cases[] = {
        { R"({"t":60})", "Unknown node type 60" },
        { R"({"t":62})", "Unknown node type 62" },
        { R"({"t":13})", "Unknown node type 13" },
        { R"({"t":8})", "Node type 8 not supported" },
        { R"({"t":5})", "Node type 5 (Playlist) not supported" },
        { R"({"t":59})", "<built>" },
        { R"({"tx":"no kind"})", "<built>" },
    };
    for (const auto& [json, message] : cases)
        EXPECT_NE(refusal(json).find(message), std::string::npos) << json;
}

TEST_F(LookupNodeDataTest, CopyMakesAFreshLookupOfTheSameKind)
{
    auto source = RadioStationsLookup::New("Mine", "", "", "");
    source->setMinimumBitrate(64);
    source->setTotal(3);
    auto copied = OVNodeData::Copy(source.get());
    auto* radio = dynamic_cast<RadioStationsLookup*>(copied.get());
    ASSERT_NE(radio, nullptr);
    // Equal content in a different object.
    EXPECT_NE(radio, source.get());
    EXPECT_EQ(radio->getParams(), source->getParams());
    EXPECT_EQ(radio->getTotal(), 3);

    auto lists = StationListsLookup::New("", "", "", "");
    lists->initDefaults();
    auto listCopy = OVNodeData::Copy(lists.get());
    ASSERT_NE(dynamic_cast<StationListsLookup*>(listCopy.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<StationListsLookup*>(listCopy.get())->getYourStationListsIsSelected());

    // Not every lookup can be copied: the playlist lookup is refused with an exception, not
    // returned as null.
    EXPECT_THROW(OVNodeData::Copy(PlaylistsLookup::New("", "", "", "").get()), OrvaException);
}
