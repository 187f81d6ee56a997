/*
 * Derives what a row shows from its node and the node's data. prepareItem first sets common
 * defaults and then lets the data's kind override them, with each helper changing only what
 * differs for its kind. Type icon, caption, format, genre and height are not stored but worked out
 * from the current kind at each call. Format and genre read the two description fields back, so
 * those getters depend on what the helpers put there.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_OVListViewImp.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

namespace oc
{

namespace
{
bool isTrackAction(int32_t kind)
{
    // The first test is a range, so it relies on the order of the values in NodeKind: a kind
    // inserted between the two bounds becomes a track action.
    return (kind >= NodeKind::trackPlayNext && kind <= NodeKind::trackEditInfos)
           || kind == NodeKind::trackListenOnAppleMusic || kind == NodeKind::unbuiltTrackAction
           || kind == NodeKind::unbuiltTrackAction2;
}

bool isCommandWithoutDisclosure(int32_t kind)
{
    // These rows keep their icon and lose only the disclosure button, unlike the track actions,
    // which lose both.
    return kind == NodeKind::giveFeedback || kind == NodeKind::suggestRadio || kind == NodeKind::newRadioStation
           || kind == NodeKind::newPersonalRadio || kind == NodeKind::newPlaylist;
}

void prepareStation(OVListViewImp::EntryImp& entry, const Radio& radio)
{
    // getGenre and getFormat return these two fields for a station, so their roles must not be
    // swapped.
    entry.description1 = radio.getColumnString(RadioColumn::genres);
    entry.description2 = radio.getColumnString(RadioColumn::formatAndBitRate);
    entry.showIcon = false;
    entry.favorite = radio.getFavorite();
    entry.showDisclosureButton = false;
}

void prepareServerLookup(OVListViewImp::EntryImp& entry, const ServerLookup& lookup)
{
    // The disclosure button is not touched and stays on from the defaults.
    entry.showIcon = lookup.getShowIcon();
    entry.indent = lookup.getIndent();
    entry.description1 = lookup.getSubtext();
}

void preparePersonalRadio(OVListViewImp::EntryImp& entry, const OVPersonalRadio& personalRadio)
{
    entry.description1 = personalRadio.getGenres();
    // The second description is a caption here, not a format, which is why getFormat answers only
    // for stations.
    entry.description2 = Resources::Translate("Personal Radio");
    entry.showIcon = false;
    entry.showTypeIcon = true;
    entry.favorite = personalRadio.getFavorite();
    entry.showDisclosureButton = false;
}

void preparePlaylist(OVListViewImp::EntryImp& entry, const OVPlaylist& playlist)
{
    // The first description is a caption here, so getGenre leaves playlists out.
    entry.description1 = Resources::Translate("Playlist");
    entry.showIcon = false;
    entry.showTypeIcon = true;
    entry.favorite = playlist.getFavorite();
    entry.showDisclosureButton = false;
}

// The rows of a kind whose data is of another class stay plain.
template <typename Data, typename Prepare>
void prepareAs(OVListViewImp::EntryImp& entry, const ReferenceCountedObjectPtr<IOVNodeData>& data, Prepare prepare)
{
    if (const auto* typed = dynamic_cast<const Data*>(data.get()))
        prepare(entry, *typed);
}

void prepareByKind(OVListViewImp::EntryImp& entry, const ReferenceCountedObjectPtr<IOVNode>& node,
                   const ReferenceCountedObjectPtr<IOVNodeData>& data)
{
    // Node and data are both used without a test; prepareItem calls this only when neither is
    // null.
    const int32_t kind = data->getKind();
    switch (kind)
    {
    case NodeKind::radioStation:
        prepareAs<Radio>(entry, data, prepareStation);
        return;
    case NodeKind::serverLookup:
        prepareAs<ServerLookup>(entry, data, prepareServerLookup);
        return;
    case NodeKind::personalRadio:
        prepareAs<OVPersonalRadio>(entry, data, preparePersonalRadio);
        return;
    case NodeKind::playlist:
        prepareAs<OVPlaylist>(entry, data, preparePlaylist);
        return;
    case NodeKind::separator:
    case NodeKind::groupHeader:
        entry.showIcon = false;
        entry.showDisclosureButton = false;
        return;
    case NodeKind::yourPlaylists:
    case NodeKind::addToPlaylist:
        // Only the node's own name counts. A node without one shows its data's name and keeps its
        // icon.
        if (!node->getName().empty())
            entry.showIcon = false;
        return;
    case NodeKind::unbuiltIconlessRow:
        entry.showIcon = false;
        return;
    default:
        break;
    }
    if (isCommandWithoutDisclosure(kind))
        entry.showDisclosureButton = false;
    else if (isTrackAction(kind))
    {
        entry.showIcon = false;
        entry.showDisclosureButton = false;
    }
}

} // namespace

void OVListViewImp::prepareItem(EntryImp& entry, const ReferenceCountedObjectPtr<IOVNode>& node,
                                const ReferenceCountedObjectPtr<IOVNodeData>& data)
{
    // updateRow runs this again on a filled row, so these display flags have to be reset before
    // the kind sets its own.
    entry.showIcon = true;
    entry.showTypeIcon = false;
    entry.showFavoriteButton = false;
    entry.showPlayButton = false;
    entry.showDisclosureButton = true;
    entry.indent = false;

    const std::string ownName = node != nullptr ? node->getName() : std::string();
    // The node's own name wins over the data's. A node named "Rock" over data named "Genre" shows
    // "Rock", and without a name of its own it shows "Genre". With neither a name nor data the
    // row's name is empty.
    entry.name = !ownName.empty() || data == nullptr ? ownName : data->getName();
    entry.icon = data != nullptr ? data->getIcon() : std::string();
    entry.disabled = data != nullptr && data->getIsDisabled();
    if (data != nullptr && node != nullptr)
        prepareByKind(entry, node, data);
}

int32_t OVListViewImp::EntryImp::dataKind() const
{
    // Read at each call, so the answers follow the node's present data. The -1 for missing data
    // leads to the default answers of the getters below.
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? data->getKind() : -1;
}

std::string OVListViewImp::EntryImp::getTypeIcon() const
{
    switch (dataKind())
    {
    case NodeKind::personalRadio:
        return "personalradio.svg";
    case NodeKind::playlist:
        return "playlist.svg";
    // The station icon also answers for kinds without a type icon of their own. The helpers above
    // set showTypeIcon only for personal radios and playlists.
    default:
        return "station.svg";
    }
}

std::string OVListViewImp::EntryImp::getTypeCaption() const
{
    switch (dataKind())
    {
    case NodeKind::radioStation:
        return Resources::Translate("Radio Station");
    case NodeKind::personalRadio:
        return Resources::Translate("Personal Radio");
    case NodeKind::playlist:
        return Resources::Translate("Playlist");
    default:
        return std::string();
    }
}

std::string OVListViewImp::EntryImp::getFormat() const
{
    // Other kinds may hold something else in the second description, so they report no format.
    return dataKind() == NodeKind::radioStation ? getDescription2() : std::string();
}

std::string OVListViewImp::EntryImp::getGenre() const
{
    const int32_t kind = dataKind();
    return kind == NodeKind::radioStation || kind == NodeKind::personalRadio ? getDescription1() : std::string();
}

int OVListViewImp::EntryImp::getHeight() const
{
    // Two kinds have room for more lines at 66, and a playlist takes 44. A server lookup depends
    // on its text: 44 with a subtext, 30 without.
    switch (dataKind())
    {
    case NodeKind::radioStation:
    case NodeKind::personalRadio:
        return 66;
    case NodeKind::serverLookup:
    {
        // The node is not null here, since dataKind has just found its data. The local variable
        // holds that data while lookup points to it.
        const auto data = node->getData();
        const auto* lookup = dynamic_cast<const ServerLookup*>(data.get());
        return lookup != nullptr && !lookup->getSubtext().empty() ? 44 : 30;
    }
    case NodeKind::separator:
        return 22;
    case NodeKind::playlist:
        return 44;
    default:
        return 30;
    }
}

} // namespace oc
