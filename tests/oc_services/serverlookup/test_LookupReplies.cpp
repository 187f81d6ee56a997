/*
 * Plays lookups through WebAPI::RESTCall against a fake server and builds node trees from the
 * replies. Each test first stores a reply for a path, then runs executeLookup() with a lookup's
 * URL and parameters, and at last looks at the tree and at the calls the fake recorded. There are
 * two reply forms: the current one, whose reply object describes the root itself, and the legacy
 * one, which has only a title and a list of entries.
 */
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_services/serverlookup/oc_LookupNodeData.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_LoopbackServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

using namespace oc;
using test::FakeWebAPI;

namespace
{
// The list view model's rule for sending a lookup and building its reply, until that model exists.
ReferenceCountedObjectPtr<OVNode> executeLookup(const std::string& path, WebAPI::Parameters params, bool legacy)
{
    // The parameters come in by value, so adding the page size does not change the lookup's own
    // map.
    params["mr"] = std::to_string(SystemInfo::getRadioListsLength());
    WebAPIResult result;
    rapidjson::Document document;
    WebAPI::RESTCall(path, params, nullptr, result, document);
    // A failed call, a body that is no object and a reply without "r" all end as null. Refused
    // node kinds are different: they throw from the factory further down.
    if (!result.getSuccess() || !document.IsObject() || !document.HasMember("r"))
        return nullptr;
    const rapidjson::Value& reply = document["r"];
    if (legacy)
    {
        // A legacy reply does not describe its root, so a plain node is made from the title "ti".
        // This form gets no pager row.
        auto root = OVNode::New(OVNodeData::New(NodeKind::plain, reply["ti"].GetString(), "", "", ""));
        for (const auto& entry : reply["entries"].GetArray())
            root->addChild(OVNode::New(entry));
        return root;
    }
    // The reply object carries its own "t" and "p", so the root becomes a lookup that knows its
    // total and its parameters.
    auto root = OVNode::New(reply);
    for (const auto& entity : reply["entities"].GetArray())
        root->addChild(OVNode::New(entity));
    // The pager row is left out only when the total is an integer below 1. A total of 40 gets one,
    // 0 does not, and a missing or non-integer total counts as if there were more to load.
    if (!(reply.HasMember("to") && reply["to"].IsInt() && reply["to"].GetInt() < 1))
        root->addChild(OVNode::New(OVNodeData::New(NodeKind::pager, "", "", "", "")));
    return root;
}

class LookupRepliesTest : public ::testing::Test
{
protected:
    LookupRepliesTest()
    {
        // The member api is constructed before this body runs, so the fake already exists when
        // Init is called.
        WebAPI::Init("org.orvane.Orvane", "0.1.0", "en");
        installLookupNodeData();
    }
    FakeWebAPI api;
};
} // namespace

TEST_F(LookupRepliesTest, StationLookupGoesPlainAndBuildsTheRootWithAPagerRow)
{
    api.reply("/api/stations/get", R"({"s":true,"r":{"t":11,"tx":"R","to":40,"p":{"mb":"128"},
        "entities":[{"t":0,"tx":"first"},{"t":3,"tx":"second"}]}})");
    auto lookup = RadioStationsLookup::New("", "", "", "");
    lookup->initDefaults();
    lookup->setMinimumBitrate(128);
    auto root = executeLookup(lookup->getUrl(), lookup->getParams(), false);
    ASSERT_NE(root, nullptr);
    const auto sent = api.calls("/api/stations/get");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].enciphered);
    EXPECT_EQ(sent[0].fields.at("mb"), "128");
    // The default start index 0 travels as "1", since the parameter counts from one.
    EXPECT_EQ(sent[0].fields.at("si"), "1");
    EXPECT_EQ(sent[0].fields.at("mr"), std::to_string(SystemInfo::getRadioListsLength()));

    auto* data = dynamic_cast<RadioStationsLookup*>(root->getData().get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getTotal(), 40);
    std::vector<std::string> children;
    for (const auto& child : root->getChildren())
        children.push_back(child.getData()->getName() + "/" + std::to_string(child.getData()->getKind()));
    // Name and kind in one string: the two entities in reply order, then the pager with an empty
    // name and kind 58.
    EXPECT_EQ(children, std::vector<std::string>({ "first/0", "second/3", "/58" }));

    // Replaces the reply for the same path. With a total of 0 and no entities, not even a pager
    // row is left.
    api.reply("/api/stations/get", R"({"s":true,"r":{"t":11,"to":0,"entities":[]}})");
    EXPECT_TRUE(executeLookup(lookup->getUrl(), lookup->getParams(), false)->getChildren().empty());
}

TEST_F(LookupRepliesTest, AnEntityOfARefusedKindFailsTheWholeReply)
{
    // The first entity is fine and the second has a refused kind. The exception leaves the loop,
    // so the caller never gets a half-filled root.
    api.reply("/api/stations/get", R"({"s":true,"r":{"t":11,"entities":[{"t":0},{"t":5}]}})");
    auto lookup = RadioStationsLookup::New("", "", "", "");
    try
    {
        executeLookup(lookup->getUrl(), lookup->getParams(), false);
        FAIL() << "the reply was accepted";
    }
    catch (const OrvaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Node type 5 (Playlist) not supported"), std::string::npos);
    }
}

TEST_F(LookupRepliesTest, LegacyLookupGoesEncipheredAndItsEntriesBecomeChildren)
{
    api.reply("/radios/get", R"({"s":true,"r":{"t":0,"ti":"Popular","entries":[{"t":0,"tx":"a"}]}})");
    auto lookup = ServerLookup::New("Popular Radios", "", "", true, false, "", 3, 0, true, false);
    auto root = executeLookup(lookup->getUrl(), lookup->getParams(), true);
    ASSERT_NE(root, nullptr);
    const auto sent = api.calls("/radios/get");
    ASSERT_EQ(sent.size(), 1u);
    // The old path goes out enciphered, while the station lookup above was recorded as plain.
    EXPECT_TRUE(sent[0].enciphered);
    EXPECT_EQ(sent[0].fields.at("st"), "3");
    EXPECT_EQ(root->getData()->getName(), "Popular");
    EXPECT_EQ(root->getChildren().size(), 1u);
}

TEST_F(LookupRepliesTest, AServerGivenPathCannotRedirectToAnotherHost)
{
    test::LoopbackServer other;
    // Appended to a base address, a path that begins with "@" would turn the host before it into
    // user information, and the request would go to the host behind it.
    const std::string path = "@127.0.0.1:" + std::to_string(other.port()) + "/x";
    rapidjson::Document json;
    json.Parse(("{\"t\":2,\"a\":{\"u\":\"" + path + "\"}}").c_str());
    auto lookup = ServerLookup::New(json);
    EXPECT_EQ(executeLookup(lookup->getUrl(), lookup->getParams(), true), nullptr);
    // Neither server saw a request, so the path was turned down before anything was sent.
    EXPECT_TRUE(api.calls().empty());
    EXPECT_TRUE(other.requests().empty());
}
