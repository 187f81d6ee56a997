// Room, over-maximum and purge of a recording source's playlist, on real track lists.
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/core/oc_PlaylistLimits.h"

#include <gtest/gtest.h>

#include <vector>

namespace oc
{
namespace
{
using RefPtr = TrackList::TrackRefPtr;

// Builds the playlist each test measures. The tracks go into a real TrackList, and refs keeps
// their references in the order they were added, so a test can pin, delete or choose the current
// one by index.
class PlaylistLimitsTest : public ::testing::Test
{
protected:
    // The current reference is taken off the list before the list is cleared, so clearing does not
    // meet a reference that is still marked as current.
    ~PlaylistLimitsTest() override
    {
        list->setCurrentTrackRef(nullptr);
        list->clear();
    }

    // Appends to whatever the list and refs already hold and clears neither. A loop over several
    // cases must therefore clear both first, or refs[i] would point into the previous case. The
    // ids and titles start again at 1 and T0 on each call.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ReferenceCountedObjectPtr<Track> track = new Track();
            track->setTitle("T" + std::to_string(i));
            refs.push_back(list->addTrack(track, TrackMedia::New(i + 1, nullptr, "Feed", "", "", "audio/mpeg")));
        }
    }

    PlaylistLimits::Settings settings(int maximum, int minimum, int history)
    {
        PlaylistLimits::Settings s;
        s.maximum = maximum;
        s.minimum = minimum;
        s.history = history;
        return s;
    }

    ReferenceCountedObjectPtr<TrackList> list = TrackList::New(nullptr);
    std::vector<RefPtr> refs;
};

TEST_F(PlaylistLimitsTest, RoomOfAStoppedAndARunningSource)
{
    // The value of current picks one of three set-ups: an index from 0 up is that reference, -1 is
    // a reference made for the list but not added to it, and -2 is no current reference at all.
    // The free slots are maximum + feeds - count, so 14 + 1 - 10 gives the five of the second
    // case.
    struct Case
    {
        const char* name;
        int count, current, feeds, maximum, minimum, history, pinnedBefore;
        bool running, room;
    };
    const Case cases[] = {
        { "more unplayed than the minimum", 10, 0, 1, 100, 5, 2, 0, false, false },
        { "five free slots", 10, 8, 1, 14, 5, 2, 0, false, true },
        { "four free slots, one unpinned before", 11, 9, 1, 14, 5, 2, 0, false, true },
        { "four free slots, all before pinned", 11, 9, 1, 14, 5, 2, 9, false, false },
        { "current first, too few slots", 11, 0, 1, 5, 20, 2, 0, false, false },
        { "current not in the list", 11, -1, 1, 5, 20, 2, 0, false, true },
        { "personal radio without members", 11, 10, 0, 5, 20, 2, 0, false, true },
        { "running without current", 20, -2, 1, 5, 20, 2, 0, true, true },
        { "running, history above the bound", 20, 10, 1, 5, 20, 2, 0, true, true },
        { "running, free plus history not above it", 20, 2, 1, 5, 20, 2, 0, true, false },
    };
    for (const Case& c : cases)
    {
        list->clear();
        refs.clear();
        fill(c.count);
        for (int i = 0; i < c.pinnedBefore; ++i)
            refs[static_cast<size_t>(i)]->setPinned(true);
        ReferenceCountedObjectPtr<ITrackRef> current;
        if (c.current >= 0)
            current = refs[static_cast<size_t>(c.current)];
        else if (c.current == -1)
            current = new TrackRef(list, nullptr, nullptr);
        // Room starts as the opposite of the expected value, so a getStates that left it
        // unassigned would fail the case instead of passing by luck.
        bool room = !c.room, over = true;
        PlaylistLimits::getStates(list.get(), current.get(), c.feeds, c.running,
                                  settings(c.maximum, c.minimum, c.history), room, over);
        EXPECT_EQ(room, c.room) << c.name;
    }
}

TEST_F(PlaylistLimitsTest, OverMaximumOnlyBeyondMaximumPlusFeeds)
{
    // With one feed the bound is 500 + 1, so 501 tracks are not over and the one added below makes
    // 502, which is. The flag starts true for the first call and is false before the second, so
    // both results have to be written by getStates.
    fill(501);
    bool room = false, over = true;
    PlaylistLimits::getStates(list.get(), nullptr, 1, false, settings(500, 250, 10), room, over);
    EXPECT_FALSE(over) << "Max + F is not over";
    fill(1);
    PlaylistLimits::getStates(list.get(), nullptr, 1, false, settings(500, 250, 10), room, over);
    EXPECT_TRUE(over);
}

TEST_F(PlaylistLimitsTest, SizePurgeTrimsTheFirstUnpinnedReferences)
{
    // The purge trims down to the maximum without the feeds: 501 tracks lose one and 510 lose ten,
    // although 501 does not yet count as over the maximum. The first reference is pinned, so the
    // removals begin at index 1. The current one at index 100 leaves enough candidates before it
    // even with ten kept as history.
    for (const int count : { 501, 510 })
    {
        list->clear();
        refs.clear();
        fill(count);
        refs[0]->setPinned(true);
        const auto removals =
            PlaylistLimits::collectPurge(*list, refs[100].get(), 1, settings(500, 250, 10), "size");
        ASSERT_EQ(removals.size(), static_cast<size_t>(count - 500)) << count;
        for (size_t i = 1; i <= removals.size(); ++i)
        {
            const auto found = removals.find(ReferenceCountedObjectPtr<ITrackRef>(refs[i]));
            ASSERT_NE(found, removals.end()) << i;
            EXPECT_EQ(found->second, "size");
        }
    }
}

TEST_F(PlaylistLimitsTest, PinnedReferencesCountAsVisitedForTheHistory)
{
    // The surplus is 510 - 500 = 10, and it is spent on references visited, not on references
    // removed. Indexes 0 to 9 are visited, 0 to 4 are pinned, so only five go and the list stays
    // above its maximum.
    fill(510);
    for (size_t i = 0; i < 5; ++i)
        refs[i]->setPinned(true);
    // Twelve before the current one, two kept as history: ten visited, five of them pinned.
    const auto removals = PlaylistLimits::collectPurge(*list, refs[12].get(), 1, settings(500, 250, 2), "size");
    EXPECT_EQ(removals.size(), 5u);
}

TEST_F(PlaylistLimitsTest, DeletionPurgeGivesAnEmptyReasonAndNeverTakesTheCurrentReference)
{
    // Five tracks are far below the maximum, so a removal can only come from the deleted mark.
    // Indexes 1 and 3 are both marked, but 3 is current and stays. The reason is empty, neither
    // the "size" passed in nor the "user" stored with the deletion.
    fill(5);
    for (size_t i : { 1u, 3u })
    {
        auto media = refs[i]->getTrackMedia();
        media->setWritingHasFinished(true);
        media->setDeleted(true, "user");
    }
    const auto removals = PlaylistLimits::collectPurge(*list, refs[3].get(), 1, settings(500, 250, 10), "size");
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals.begin()->first.get(), refs[1].get());
    EXPECT_EQ(removals.begin()->second, "");
}

} // namespace
} // namespace oc
