/*
 * Pins down the plain values behind track sources: stream defaults and copying, which kinds count
 * as sources, source identity, and node copying. The tests share no state; each builds its own
 * objects and reads them back through the getters.
 */
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <gtest/gtest.h>

namespace oc
{

namespace
{

// A minimal concrete source with fixed texts, so that only the kind varies. The override leaves
// the caller's three flags as they were, and no test here calls it.
class Source : public OVTrackSource
{
public:
    explicit Source(int32_t kind) : OVTrackSource(kind, "Name", "Icon", "Tip") {}
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override {}
};

} // namespace

TEST(RadioStream, DefaultIsAnActiveMp3StreamWithTheRecorderWindows)
{
    const RadioStream stream;
    EXPECT_TRUE(stream.Url().empty());
    EXPECT_EQ(stream.Bitrate(), 0);
    // Compared as a number, so reordering the format constants is noticed; AAC is expected as 2
    // further down.
    EXPECT_EQ(stream.Format(), 1);
    EXPECT_EQ(stream.SearchWindowLength(), 30000);
    EXPECT_EQ(stream.LoudnessAnalyzeWindowSize(), 20);
    EXPECT_EQ(stream.LoudnessFrameWindowSize(), 1000);
    EXPECT_TRUE(stream.Active());
    EXPECT_FALSE(stream.Disabled());
    EXPECT_EQ(stream.RadioStreamID(), 0);
    EXPECT_EQ(stream.SearchWindowOffset() + stream.PrePadding() + stream.PostPadding() + stream.OfflineCount(), 0);
}

TEST(RadioStream, ProbeSettersAreCopiedWithTheValue)
{
    RadioStream stream;
    stream.Url("http://127.0.0.1/stream");
    stream.IcyName("Name");
    stream.IcyGenre("Jazz");
    stream.Bitrate(128);
    stream.Format(FeedFormat::AAC);
    // The same names set with an argument and read without one. The copy is made after the last
    // setter and is const, so the reads must work on a const stream.
    const RadioStream copy = stream;
    EXPECT_EQ(copy.Url(), "http://127.0.0.1/stream");
    EXPECT_EQ(copy.IcyName(), "Name");
    EXPECT_EQ(copy.IcyGenre(), "Jazz");
    EXPECT_EQ(copy.Bitrate(), 128);
    EXPECT_EQ(copy.Format(), 2);
}

TEST(TrackSourceKind, OnlyTheFourSourceKindsAreTrackSources)
{
    for (int32_t kind : { TrackSourceKind::radioStation, TrackSourceKind::personalRadio, TrackSourceKind::playlist,
                          TrackSourceKind::allTracks })
        EXPECT_TRUE(TrackSourceKind::isTrackSource(kind)) << kind;
    // The list mixes other node kinds with -1, so a value outside the kinds must also give false
    // and not an error.
    for (int32_t kind : { NodeKind::plain, NodeKind::serverLookup, NodeKind::separator, NodeKind::allFavorites,
                          NodeKind::radioStationsLookup, NodeKind::localLookup, -1, NodeKind::selectionFavorites })
        EXPECT_FALSE(TrackSourceKind::isTrackSource(kind)) << kind;
}

TEST(OVTrackSource, IdentityAndKindTests)
{
    // The pointer counts references and releases the new object itself; nothing here deletes it.
    ReferenceCountedObjectPtr<OVTrackSource> station(new Source(TrackSourceKind::radioStation));
    station->setID(42);
    EXPECT_EQ(station->getID(), 42);
    EXPECT_TRUE(station->isRadioStation());
    EXPECT_TRUE(station->isTrackSource());
    EXPECT_TRUE(station->isUserDefined());
    // Until here the server ID was unset, which made the station user-defined although its local
    // ID is 42. A negative server ID ends that just as a positive one does.
    station->setServerID(-3);
    EXPECT_FALSE(station->isUserDefined());

    ReferenceCountedObjectPtr<OVTrackSource> all(new Source(TrackSourceKind::allTracks));
    EXPECT_TRUE(all->isAllTracks());
    EXPECT_FALSE(all->isPlaylist());
    EXPECT_EQ(all->getFeedCount(), 0);
}

TEST(OVNodeData, CopyTakesTheDisplayFieldsAndKeepsTheKind)
{
    // Target and source differ in every text, so an expected value can only come from the copy.
    // The kind is the exception: it must stay separator and not become groupHeader.
    auto target = OVNodeData::New(NodeKind::separator, "a", "b", "c", "d");
    auto source = OVNodeData::New(NodeKind::groupHeader, "Name", "Icon", "Tip", "Label");
    source->setIsSecondary(true);
    // copy() is called with a pointer to the interface, hence the explicit conversion.
    target->copy(ReferenceCountedObjectPtr<IOVNodeData>(source));
    EXPECT_EQ(target->getKind(), NodeKind::separator);
    EXPECT_EQ(target->getName(), "Name");
    EXPECT_EQ(target->getAccessibilityLabel(), "Label");
    EXPECT_TRUE(target->getIsSecondary());
    EXPECT_FALSE(target->getIsDisabled());
}

} // namespace oc
