/*
 * Answers the lookup attached to a selected node, either through the library or with a page
 * fetched from the web service. A handler casts the node's data to the lookup type it expects,
 * then hands the node on with the view's context or finishes it with an empty result. The two web
 * handlers run inside runWebLookup, build a tree of nodes from the JSON reply and pass it to
 * syncRadioState. A handler's result is true in one case, when RESTCall returned true, and then
 * nothing has been reported for the node.
 */
#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/library/oc_OVListViewImp.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "oc_services/webservices/oc_WebAPIResult.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <exception>

// The lookups a selected node may carry: answered by the library from the local database, or fetched from
// the web API page by page on the view's worker and handed to the library to merge with its stations.

namespace oc
{

namespace
{
// Null when the node carries no data or data of another type. The node itself must not be null,
// and the raw pointer holds no reference, so something else has to keep the data alive.
template <typename Lookup> Lookup* lookupOf(const ReferenceCountedObjectPtr<OVNode>& node)
{
    return dynamic_cast<Lookup*>(node->getOVNodeData().get());
}

std::string parsingFailed(const std::string& path)
{
    return path + " failed: parsing failed.";
}

// One trace line per failure, whatever the message holds.
std::string lookupOnOneLine(std::string text)
{
    // Characters are replaced one for one, so "\r\n" leaves two spaces. The trace gets this form;
    // reportPrepareError receives the message as thrown.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A path that a server reply made: one leading "/", and nothing that could make the web client's address
// name another host.
bool isRequestablePath(const std::string& path)
{
    // The size test comes first, so an empty path is refused before a character is read.
    // "/stations/top" passes; "stations/top", "//host/x", "/a//b" and "/a@b" do not, since a
    // double slash or an "@" counts anywhere in the path.
    return path.size() >= 1 && path[0] == '/' && path.find("//") == std::string::npos &&
           path.find('@') == std::string::npos;
}

const rapidjson::Value* arrayMember(const rapidjson::Value& object, const char* name)
{
    // RapidJSON allows FindMember on objects only. An absent member and one that is not an array
    // both give null, which appendChildren takes as no children. The pointer leads into the
    // document and lasts no longer than it.
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

void appendChildren(OVNode& parent, const rapidjson::Value* elements)
{
    if (elements == nullptr)
        return;
    for (const rapidjson::Value& element : elements->GetArray())
        parent.addChild(OVNode::New(element));
}

bool hasMember(const rapidjson::Value& object, const char* name)
{
    // Indexing a RapidJSON object with a name it lacks trips an assertion, so the handlers ask
    // here before they use document["r"].
    return object.IsObject() && object.HasMember(name);
}
} // namespace

// ---- Library lookups

bool OVListViewImp::doGetFavoritesLookup(const NodePtr& node)
{
    const auto* lookup = lookupOf<FavoritesLookup>(node);
    const ReferenceCountedObjectPtr<IOVNode> request(node.get());
    // The lookup carries its own order: the favourites manager always lists the manual one.
    const int sortOrder = lookup != nullptr ? lookup->getSortBy() : Options::FavoritesSortBy();
    // The first match wins, so "all" beats a single kind selected beside it. The three flags stand
    // for radio stations, station lists and playlists, in that order. With nothing selected the
    // node finishes empty and the library is not asked.
    if (lookup == nullptr)
        finishWithEmptyResult(node);
    else if (lookup->getAllIsSelected())
        m_library->getFavorites(context(), request, sortOrder, true, true, true);
    else if (lookup->getRadioStationsIsSelected())
        m_library->getFavorites(context(), request, sortOrder, true, false, false);
    else if (lookup->getStationListsIsSelected())
        m_library->getFavorites(context(), request, sortOrder, false, true, false);
    else if (lookup->getPlaylistsIsSelected())
        m_library->getFavorites(context(), request, sortOrder, false, false, true);
    else
        finishWithEmptyResult(node);
    return false;
}

bool OVListViewImp::doGetRecentlyPlayedLookup(const NodePtr& node)
{
    const auto* lookup = lookupOf<RecentlyPlayedLookup>(node);
    if (lookup == nullptr)
    {
        finishWithEmptyResult(node);
        return false;
    }
    // "All" turns on each of the three flags. With nothing selected the library is still called,
    // with three false flags, unlike in the favourites handler.
    const bool all = lookup->getAllIsSelected();
    m_library->getRecentlyPlayed(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()), lookup->getFilterText(),
                                 all || lookup->getRadioStationsIsSelected(),
                                 all || lookup->getStationListsIsSelected(), all || lookup->getPlaylistsIsSelected());
    return false;
}

bool OVListViewImp::doGetRadioStationsLookup(const NodePtr& node)
{
    const auto* lookup = lookupOf<RadioStationsLookup>(node);
    // Other selections are fetched from the web. For that the data must also be a
    // ServerNodeLookup, or the node finishes empty there. The web handler's result is passed on,
    // so true is possible here.
    if (lookup == nullptr || !lookup->getYourRadioStationsIsSelected())
        return doGetServerNodeLookup(node);
    // Without the entry that makes a new station.
    m_library->getYourRadioStations(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()), false);
    return false;
}

bool OVListViewImp::doGetStationListsLookup(const NodePtr& node)
{
    const auto* lookup = lookupOf<StationListsLookup>(node);
    if (lookup == nullptr || !lookup->getYourStationListsIsSelected())
        return doGetServerNodeLookup(node);
    m_library->getPersonalRadios(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()), false);
    return false;
}

bool OVListViewImp::doGetPlaylistsLookup(const NodePtr& node)
{
    const auto* lookup = lookupOf<PlaylistsLookup>(node);
    // No web fallback here, in contrast to radio stations and station lists.
    if (lookup != nullptr && lookup->getYourPlaylistsIsSelected())
        m_library->getYourPlaylists(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()), false);
    else
        finishWithEmptyResult(node);
    return false;
}

// ---- Web lookups

bool OVListViewImp::runWebLookup(const NodePtr& node, const std::function<bool()>& lookup)
{
    // Without a web service the directory has nothing in it: an empty page, not a failed one.
    if (!DeploymentSettings::HasWebService())
    {
        finishWithEmptyResult(node);
        return false;
    }
    try
    {
        // The lookup runs before this function returns, which is why the handlers' lambdas may
        // capture locals by reference. Its result goes through unchanged. A std::exception becomes
        // a reported error and false; any other exception type leaves the function.
        return lookup();
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s", lookupOnOneLine(e.what()).c_str());
        reportPrepareError(node, e.what());
    }
    return false;
}

bool OVListViewImp::doGetServerNodeLookup(const NodePtr& node)
{
    return runWebLookup(
        node,
        [&]
        {
            auto* lookup = lookupOf<ServerNodeLookup>(node);
            if (lookup == nullptr)
            {
                finishWithEmptyResult(node);
                return false;
            }
            // The page size stays in the lookup; the start index is the user interface's.
            lookup->setMaxResults(Options::RadioListsLength());
            const auto params = lookup->getParams();
            const std::string& path = lookup->getUrl();
            OCHttpRequestWorkerDelegate delegate(&m_worker);
            WebAPIResult result;
            rapidjson::Document document;
            // True ends the lookup at once: result and document are not looked at. After false,
            // failure has two stages: an unsuccessful call is reported with its own message, a
            // reply without "r" as a parsing failure.
            if (WebAPI::RESTCall(path, params, &delegate, result, document))
                return true;
            if (!result.getSuccess())
            {
                reportPrepareError(node, result.getMessage());
                return false;
            }
            if (!hasMember(document, "r"))
            {
                reportPrepareError(node, parsingFailed(path));
                return false;
            }
            const rapidjson::Value& reply = document["r"];
            auto root = OVNode::New(reply);
            appendChildren(*root, arrayMember(reply, "entities"));
            // The pager goes in after the fetched children. It is added when "to" is absent or
            // positive, as with 25, and left out when "to" is 0 or negative.
            if (!hasMember(reply, "to") || JsonUtils::GetIntMemberFromJson(reply, "to", 0) > 0)
                root->addChild(OVNode::New(OVNodeData::New(NodeKind::pager, "", "", "", "")));
            m_library->syncRadioState(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()),
                                      ReferenceCountedObjectPtr<IOVNode>(root.get()));
            return false;
        });
}

bool OVListViewImp::doGetServerLookup(const NodePtr& node)
{
    return runWebLookup(
        node,
        [&]
        {
            const auto* lookup = lookupOf<ServerLookup>(node);
            if (lookup == nullptr)
            {
                finishWithEmptyResult(node);
                return false;
            }
            const std::string path = lookup->getUrl();
            // Checked before any request is made. A refused path gets the same text as an
            // unreadable reply, for example "x/y failed: parsing failed."
            if (!isRequestablePath(path))
            {
                reportPrepareError(node, parsingFailed(path));
                return false;
            }
            // The page size goes into the copy only.
            auto params = lookup->getParams();
            params["mr"] = std::to_string(Options::RadioListsLength());
            OCHttpRequestWorkerDelegate delegate(&m_worker);
            WebAPIResult result;
            rapidjson::Document document;
            if (WebAPI::RESTCall(path, params, &delegate, result, document))
                return true;
            if (!result.getSuccess())
            {
                reportPrepareError(node, result.getMessage());
                return false;
            }
            if (!hasMember(document, "r"))
            {
                reportPrepareError(node, parsingFailed(path));
                return false;
            }
            const rapidjson::Value& reply = document["r"];
            // Here the root is a plain node made from the title alone, which is empty when "ti" is
            // missing. The children come from "entries", and no pager is added.
            auto root = OVNode::New(OVNodeData::New(
                NodeKind::plain, JsonUtils::GetStringMemberFromJson(reply, "ti", std::string()), "", "", ""));
            appendChildren(*root, arrayMember(reply, "entries"));
            m_library->syncRadioState(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()),
                                      ReferenceCountedObjectPtr<IOVNode>(root.get()));
            return false;
        });
}

} // namespace oc
