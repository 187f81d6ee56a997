/*
 * Checks the context menu that the library builds for a selection of track references and the
 * source now playing. addTrack() creates tracks in a chosen recording state, getTrackActions()
 * turns them into a tree of nodes, and describe() flattens the tree into one text line per entry
 * for comparison with lines built by line() and shopLine(). Both sides have to format an entry in
 * the same way, so a change to describe() needs the same change in those helpers. The edge cases
 * share one fixture, whose track counter and lists keep growing from case to case.
 */
#include "oc_LibraryFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "support/oc_TestTrackRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace oc
{
namespace
{

using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;
using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

// How far the media of a test track has come. A recording has a file that is still being written;
// a live one has no file at all.
enum class Media
{
    finished,
    recording,
    live
};

// The menu as text, one line per child: "kind name", with " (disabled)" for a disabled entry and the icon
// in brackets when there is one.
std::vector<std::string> describe(const IOVNode& root)
{
    std::vector<std::string> lines;
    // The children are reached through OVNode, not the interface. The cast is to a reference, so a
    // root of another type throws std::bad_cast instead of yielding null.
    for (const OVNode& child : dynamic_cast<const OVNode&>(root).getChildren())
    {
        const auto data = child.getData();
        // The kind is written as its number, so two entries with equal labels but different kinds
        // still give different lines.
        std::string line = std::to_string(data->getKind());
        if (!data->getName().empty())
            line += " " + data->getName();
        if (!data->getIcon().empty())
            line += " [" + data->getIcon() + "]";
        if (data->getIsDisabled())
            line += " (disabled)";
        // Checked here and not written into the line: the menu entries are expected to carry
        // neither text, and a failure shows up in whichever test called describe().
        EXPECT_EQ(data->getTooltip(), "");
        EXPECT_EQ(data->getAccessibilityLabel(), "");
        lines.push_back(line);
    }
    return lines;
}

// Builds the line describe() should give. The key goes through the same translation table as the
// menu, so the tests do not depend on the language in use.
std::string line(int32_t kind, const std::string& key = "", bool enabled = true)
{
    std::string text = std::to_string(kind);
    if (!key.empty())
        text += " " + Resources::Translate(key);
    return enabled ? text : text + " (disabled)";
}

std::string separatorLine()
{
    return line(NodeKind::separator);
}

// The parts follow the order in describe(): name, icon, disabled mark. With the key "Not Found"
// and enabled false, the line is the kind, the label, the translated reason in round brackets,
// "[Shop.png]" and "(disabled)".
std::string shopLine(const char* suffixKey, bool enabled)
{
    std::string text = std::to_string(NodeKind::trackListenOnAppleMusic) + " " + Resources::Translate("Listen on Apple Music");
    if (suffixKey != nullptr)
        text += " (" + Resources::Translate(suffixKey) + ")";
    text += " [Shop.png]";
    return enabled ? text : text + " (disabled)";
}

// The members are public because the case table reaches them through a TrackActionsTest reference
// from inside a derived test class, where protected members of the base could not be used.
class TrackActionsTest : public test::LibraryFixture
{
public:
    void SetUp() override { createLibrary(); }
    // A list and its references hold each other until the list is cleared.
    void TearDown() override
    {
        for (const auto& list : lists)
            list->clear();
    }

    RefPtr addTrack(const ReferenceCountedObjectPtr<TrackList>& list, Media state, bool pinned = false,
                    const std::string& shopUrl = "https://shop.invalid/track")
    {
        auto artist = ReferenceCountedObjectPtr<Artist>(new Artist());
        // The counter goes up here, once per track, and the title, the media number and the file
        // name below reuse the new value. The first track is therefore "Song 1" by "Artist 1" with
        // the file medias/song1.mp3.
        artist->Name("Artist " + std::to_string(++count));
        ReferenceCountedObjectPtr<Track> track(new Track());
        track->setTitle("Song " + std::to_string(count));
        track->setArtist(artist);
        track->setShopUrl(shopUrl);
        const std::string file = state == Media::live ? "" : "medias/song" + std::to_string(count) + ".mp3";
        auto media = TrackMedia::New(count, list->getOwner(), "Feed", "", file, "audio/mpeg");
        // False for a live track as well as for a recording; the two differ only in whether there
        // is a file name.
        media->setWritingHasFinished(state == Media::finished);
        // Recorded so that TearDown can clear it, including lists a case creates on the spot. A
        // list is entered once per track, so it may be cleared more than once.
        lists.push_back(list);
        auto ref = list->addTrack(track, media);
        ref->setPinned(pinned);
        return ref;
    }

    // Checks what holds for each menu, whatever the selection: there is a root, and it is a plain
    // node. The name and the children are left to the caller.
    ReferenceCountedObjectPtr<IOVNode> actions(std::vector<RefPtr> refs, SourcePtr playing)
    {
        auto root = library->getTrackActions(refs, playing);
        EXPECT_NE(root, nullptr);
        EXPECT_EQ(root->getData()->getKind(), NodeKind::plain);
        return root;
    }

    SourcePtr playlist = OVPlaylist::New();
    SourcePtr otherPlaylist = OVPlaylist::New();
    SourcePtr allTracks = AllTracksTrackSource::New();
    ReferenceCountedObjectPtr<TrackList> playlistTracks = TrackList::New(playlist);
    ReferenceCountedObjectPtr<TrackList> allTracksList = TrackList::New(allTracks);
    std::vector<ReferenceCountedObjectPtr<TrackList>> lists;
    int count = 0;
};

TEST_F(TrackActionsTest, OneFinishedPlaylistTrackWhileAnotherPlaylistPlays)
{
    // The fullest menu needs a single finished track, a playlist that owns its list, and something
    // other than the all-tracks source playing.
    const RefPtr ref = addTrack(playlistTracks, Media::finished);
    const auto root = actions({ ref }, otherPlaylist);
    EXPECT_EQ(root->getData()->getName(), "Song 1 - Artist 1");
    EXPECT_EQ(describe(*root), (std::vector<std::string> {
                                   separatorLine(),
                                   line(NodeKind::trackPlayNext, "Play next"),
                                   line(NodeKind::trackAppendToNowPlaying, "Append to now playing"),
                                   separatorLine(),
                                   line(NodeKind::trackPin, "Pin"),
                                   line(NodeKind::addToPlaylist, "Append to playlist..."),
                                   line(NodeKind::trackRemoveFromPlaylist, "Remove from playlist"),
                                   separatorLine(),
                                   line(NodeKind::trackEditInfos, "Edit Track Infos"),
                                   line(NodeKind::trackTrim, "Trim"),
                                   line(NodeKind::trackExport, "Export"),
                                   separatorLine(),
                                   shopLine(nullptr, true),
                                   separatorLine(),
                                   line(NodeKind::trackDelete, "Delete"),
                               }));
    // No playing source at all reads the same.
    EXPECT_EQ(describe(*actions({ ref }, nullptr)), describe(*root));
}

// The edge cases as a table: how the selection is made, and the lines expected.
struct Case
{
    // Printed by SCOPED_TRACE on failure, as the cases run in one loop inside one test.
    const char* name;
    // A function and not a ready list, because the tracks can be created only once the fixture
    // exists, and each case should start with its own.
    std::function<std::vector<RefPtr>(TrackActionsTest&)> selection;
    std::function<SourcePtr(TrackActionsTest&)> playing;
    const char* rootKey; // nullptr: the first reference's title and artist; "": empty
    std::vector<std::string> expected;
};

TEST_F(TrackActionsTest, EdgeCases)
{
    // A typed null pointer, so that the lambda returns a SourcePtr as the table's function type
    // expects.
    const auto noPlaying = [](TrackActionsTest&) { return SourcePtr(); };
    const auto otherPlays = [](TrackActionsTest& t) { return t.otherPlaylist; };
    const std::string pin = line(NodeKind::trackPin, "Pin");
    // The same kind as Pin. Only the label changes, so a test on the kind alone could not tell the
    // two apart.
    const std::string unpin = line(NodeKind::trackPin, "Unpin");
    const std::string append = line(NodeKind::addToPlaylist, "Append to playlist...");
    const std::string edit = line(NodeKind::trackEditInfos, "Edit Track Infos");
    const std::string playNext = line(NodeKind::trackPlayNext, "Play next");
    const std::string appendNow = line(NodeKind::trackAppendToNowPlaying, "Append to now playing");
    // Entries whose enabled state varies between the cases are functions; those with a fixed state
    // are plain strings.
    const auto remove = [](bool enabled) { return line(NodeKind::trackRemoveFromPlaylist, "Remove from playlist", enabled); };
    const auto trim = [](bool enabled) { return line(NodeKind::trackTrim, "Trim", enabled); };
    const auto del = [](bool enabled) { return line(NodeKind::trackDelete, "Delete", enabled); };
    const std::string exportOn = line(NodeKind::trackExport, "Export");
    const std::string stillStreaming = line(NodeKind::trackExport, "Export (still streaming)", false);
    const std::string sep = separatorLine();
    // What remains when no usable list or owner can be found for the selection: both entries are
    // present but disabled, and the root has no name.
    const std::vector<std::string> onlyShopAndDelete { sep, shopLine("Not Found", false), sep, del(false) };

    // Read together, the cases show the rules. Trim needs exactly one finished track, and Export
    // needs all of them finished. Delete, and Remove where it appears, need at least one finished
    // track. A selection shown from the all-tracks list has no Pin or Remove, and while the
    // all-tracks source plays, the two now-playing entries are left out.
    const std::vector<Case> cases {
        { "two tracks still recording",
          [](TrackActionsTest& t) {
              // Elements of a braced list are evaluated from left to right, so the first reference
              // gets the lower song number.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::recording),
                                           t.addTrack(t.playlistTracks, Media::recording) };
          },
          otherPlays, "Multiple Tracks",
          { sep, playNext, appendNow, sep, pin, append, remove(false), sep, edit, trim(false), stillStreaming, sep,
            shopLine("Multiple Tracks", false), sep, del(false) } },
        { "all pinned",
          [](TrackActionsTest& t) {
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished, true),
                                           t.addTrack(t.playlistTracks, Media::finished, true) };
          },
          otherPlays, "Multiple Tracks",
          { sep, playNext, appendNow, sep, unpin, append, remove(true), sep, edit, trim(false), exportOn, sep,
            shopLine("Multiple Tracks", false), sep, del(true) } },
        { "one unpinned among pinned",
          [](TrackActionsTest& t) {
              // One unpinned reference is enough to offer Pin again; Unpin appears only when the
              // whole selection is pinned.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished, true),
                                           t.addTrack(t.playlistTracks, Media::finished, false) };
          },
          otherPlays, "Multiple Tracks",
          { sep, playNext, appendNow, sep, pin, append, remove(true), sep, edit, trim(false), exportOn, sep,
            shopLine("Multiple Tracks", false), sep, del(true) } },
        { "shown from the all-tracks list",
          [](TrackActionsTest& t) { return std::vector<RefPtr> { t.addTrack(t.allTracksList, Media::finished) }; },
          otherPlays, nullptr,
          { sep, playNext, appendNow, sep, append, sep, edit, trim(true), exportOn, sep, shopLine(nullptr, true), sep,
            del(true) } },
        { "while the all-tracks source plays",
          [](TrackActionsTest& t) { return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished) }; },
          [](TrackActionsTest& t) { return t.allTracks; }, nullptr,
          { sep, pin, append, remove(true), sep, edit, trim(true), exportOn, sep, shopLine(nullptr, true), sep,
            del(true) } },
        { "a live track",
          [](TrackActionsTest& t) { return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::live) }; },
          noPlaying, nullptr, { sep, shopLine(nullptr, true), sep, del(false) } },
        { "a live track among finished ones",
          [](TrackActionsTest& t) {
              // The live track removes the play, pin and edit groups for the whole selection,
              // while the finished one keeps Delete enabled.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished),
                                           t.addTrack(t.playlistTracks, Media::live) };
          },
          noPlaying, "Multiple Tracks", { sep, shopLine("Multiple Tracks", false), sep, del(true) } },
        { "one track without a shop address",
          [](TrackActionsTest& t) {
              // The empty address disables the shop entry and gives "Not Found" as the reason.
              // With two tracks the reason is "Multiple Tracks", even though both have an address.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished, false, "") };
          },
          noPlaying, nullptr,
          { sep, playNext, appendNow, sep, pin, append, remove(true), sep, edit, trim(true), exportOn, sep,
            shopLine("Not Found", false), sep, del(true) } },
        { "one finished and one still recording",
          [](TrackActionsTest& t) {
              // Compare with two recordings: the one finished track enables Remove and Delete, but
              // Export still waits for the other.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::finished),
                                           t.addTrack(t.playlistTracks, Media::recording) };
          },
          noPlaying, "Multiple Tracks",
          { sep, playNext, appendNow, sep, pin, append, remove(true), sep, edit, trim(false), stillStreaming, sep,
            shopLine("Multiple Tracks", false), sep, del(true) } },
        { "one still recording", [](TrackActionsTest& t) {
              // The shop entry does not depend on the recording state, so it stays enabled here
              // while Trim, Export, Remove and Delete are off.
              return std::vector<RefPtr> { t.addTrack(t.playlistTracks, Media::recording) };
          },
          noPlaying, nullptr,
          { sep, playNext, appendNow, sep, pin, append, remove(false), sep, edit, trim(false), stillStreaming, sep,
            shopLine(nullptr, true), sep, del(false) } },
        { "an empty selection", [](TrackActionsTest&) { return std::vector<RefPtr>(); }, otherPlays, "",
          onlyShopAndDelete },
        { "a reference without list",
          [](TrackActionsTest& t) {
              // The media is finished and its source is a playlist, so the short menu can only
              // come from the reference having no list.
              auto media = TrackMedia::New(99, t.playlist, "Feed", "", "medias/loose.mp3", "audio/mpeg");
              media->setWritingHasFinished(true);
              return std::vector<RefPtr> { RefPtr(new test::TestTrackRef(media)) };
          },
          otherPlays, "", onlyShopAndDelete },
        { "a list without owner",
          [](TrackActionsTest& t) { return std::vector<RefPtr> { t.addTrack(TrackList::New(nullptr), Media::finished) }; },
          otherPlays, "", onlyShopAndDelete },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Called before the playing source, and kept in a local because the root name below is
        // read from its first reference.
        const auto refs = c.selection(*this);
        const auto root = actions(refs, c.playing(*this));
        // Null takes the name from the first reference, because the song number depends on how
        // many tracks earlier cases created. An empty key means no name at all, and any other key
        // is translated.
        const std::string rootName = c.rootKey == nullptr
                                         ? refs.front()->getColumnString(TrackRefColumn::titleAndArtist)
                                     : c.rootKey[0] == '\0' ? std::string()
                                                            : Resources::Translate(c.rootKey);
        EXPECT_EQ(root->getData()->getName(), rootName);
        EXPECT_EQ(describe(*root), c.expected);
    }
}

TEST_F(TrackActionsTest, TwoCallsBuildDistinctTreesAndLeaveTheReferencesAlone)
{
    const RefPtr ref = addTrack(playlistTracks, Media::finished);
    const auto first = actions({ ref }, nullptr);
    const auto second = actions({ ref }, nullptr);
    // Two trees with equal content could hide a shared node, so the roots are compared as
    // pointers. Building the menu must also leave the pin and the list as they were.
    EXPECT_NE(first.get(), second.get());
    EXPECT_FALSE(ref->getPinned());
    EXPECT_EQ(playlistTracks->getCount(), 1);
}

} // namespace
} // namespace oc
