// One thread changes a track list the way the library does while another reads it the way the transport
// and the view models do. Built with ThreadSanitizer by scripts/test-tsan.sh.

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace oc
{

namespace
{
using TrackPtr = ReferenceCountedObjectPtr<Track>;
using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;
using RefPtr = TrackList::TrackRefPtr;

// The writer cycles through a few tracks and media with i % pool, so the same objects are soon
// shared by many references.
constexpr int iterations = 10000;
constexpr int pool = 4;

// The counters need no lock: the reader calls queue.synchronize() while it runs, and the test does
// so and reads them only after joining it. Reading the title makes each notice access a reference
// that the writer may be changing.
class NoticeCounter : public TrackList::Listener
{
public:
    void onTrackRefAdded(ReferenceCountedObjectPtr<ITrackRef> ref, int32_t,
                         ReferenceCountedObjectPtr<ITrackRef>) override
    {
        ++added;
        touched += ref->getColumnString(TrackRefColumn::title).size();
    }
    void onTrackRefRemoved(ReferenceCountedObjectPtr<ITrackRef>, int32_t) override { ++removed; }

    ManualCallQueue queue { "TrackListReader" };
    int added = 0;
    int removed = 0;
    size_t touched = 0;
};

// Returns a counted pointer copied under read access, so the reference stays alive after the
// access ends, even if it is removed from the list. An empty list gives null.
RefPtr frontOf(const TrackList& list)
{
    TrackList::SharedState::ReadAccess state(list.getState());
    return state->trackRefs.empty() ? nullptr : state->trackRefs.front();
}

// Mixes the list's operations at intervals of 3, 5, 7, 11 and 13, which share no factor, so their
// combinations keep changing. At i = 15, for example, the current reference is set and the
// references are updated, but nothing is inserted.
void changeList(TrackList& list, const std::vector<TrackPtr>& tracks, const std::vector<MediaPtr>& media)
{
    for (int i = 0; i < iterations; ++i)
    {
        const RefPtr ref = list.addTrack(tracks[i % pool], media[i % pool]);
        if (i % 3 == 0)
            list.setCurrentTrackRef(ref);
        // Re-pointing the current reference while the reader holds it.
        const RefPtr current = list.getCurrentTrackRef();
        if (current != nullptr)
        {
            // The offsets give the reference a different pairing than addTrack did: at i = 5 it
            // was added with track 1 and media 1, and now gets track 2 and media 3.
            current->setTrack(tracks[(i + 1) % pool]);
            current->setTrackMedia(media[(i + 2) % pool]);
            current->setPinned(i % 2 == 0);
        }
        if (i % 5 == 0)
            list.updateTrackRefsWithTrack(tracks[i % pool], media[(i + 2) % pool]);
        // This passes a reference that is already in the list, not a new one.
        if (i % 7 == 0)
            list.addTrackRef(frontOf(list), true);
        // Alternates between no anchor, at i = 0, 22, 44, and the front reference, at i = 11, 33,
        // 55.
        if (i % 11 == 0)
            list.insertTrackRefAfter(ref, i % 22 == 0 ? nullptr : frontOf(list), false);
        if (i % 13 == 0)
            list.removeTrackRef(list.getCurrentTrackRef());
        // Trimming in every round keeps the reader's walks short and guarantees the limit of 16
        // that the test checks at the end.
        while (list.getCount() > 16)
            list.removeTrackRef(frontOf(list));
    }
}

struct ReadResult
{
    long walks = 0;
    long unorderedPositions = 0;
    long wrongCounts = 0;
    long currentReads = 0;
};

ReadResult readList(const TrackList& list, NoticeCounter& notices, const std::atomic<bool>& done)
{
    ReadResult result;
    while (!done.load())
    {
        {
            // Read access lasts until the end of this block, so the whole walk must see one
            // unchanged list.
            TrackList::SharedState::ReadAccess state(list.getState());
            size_t walked = 0;
            int32_t lastPos = 0;
            for (const TrackRef& ref : state->trackRefs)
            {
                // Positions must rise strictly, and with lastPos starting at 0 the first must be
                // at least 1. Gaps are allowed: 1, 3, 4 passes, while 1, 3, 3 counts one error.
                if (ref.getPos() <= lastPos)
                    ++result.unorderedPositions;
                lastPos = ref.getPos();
                if (ref.getTrack() == nullptr || ref.getTrackMedia() == nullptr)
                    ++result.wrongCounts;
                ++walked;
            }
            if (walked != state->trackRefs.size())
                ++result.wrongCounts;
        }
        // The transport reads its current reference outside any list lock.
        if (const RefPtr current = list.getCurrentTrackRef())
        {
            // Track and media are fetched by separate calls, so the writer may re-point the
            // reference in between. Only each object by itself is checked, not whether the two
            // belong together.
            const TrackPtr track = current->getTrack();
            const MediaPtr media = current->getTrackMedia();
            if (track != nullptr && media != nullptr && !track->getTitle().empty() && media->getTrackMediaID() > 0)
                ++result.currentReads;
            // The results are dropped on purpose; what matters is that these reads overlap with
            // the writer's changes.
            current->getColumnString(TrackRefColumn::titleAndArtist);
            current->getPos();
            current->getPinned();
        }
        list.getDescription();
        list.getUnplayedCount();
        // Called from the reader, so notices are handled on this thread while the list goes on
        // changing.
        notices.queue.synchronize();
        ++result.walks;
    }
    return result;
}
} // namespace

TEST(TrackListConcurrency, ReadersSeeAWholeListWhileTheLibraryChangesIt)
{
    std::vector<TrackPtr> tracks;
    std::vector<MediaPtr> media;
    for (int i = 0; i < pool; ++i)
    {
        tracks.push_back(new Track());
        tracks.back()->setTitle("Song " + std::to_string(i));
        // IDs start at 1 because the reader counts only media with an ID above 0.
        media.push_back(TrackMedia::New(i + 1, nullptr, "Feed", "", "", "audio/mpeg"));
    }
    ReferenceCountedObjectPtr<TrackList> list = TrackList::New(nullptr);
    NoticeCounter notices;
    // Registered while the list is still empty, so added minus removed can later be compared with
    // the list's count.
    list->addListener(&notices, notices.queue);

    std::atomic<bool> done { false };
    ReadResult result;
    std::thread reader([&] { result = readList(*list, notices, done); });
    changeList(*list, tracks, media);
    // The reader loops until this flag is set, so it must come before join(). After join() its
    // result can be read without a lock.
    done.store(true);
    reader.join();
    // Handles the notices queued after the reader's last round; without them the counters could
    // differ from the list.
    notices.queue.synchronize();

    EXPECT_GT(result.walks, 0);
    EXPECT_EQ(result.unorderedPositions, 0);
    EXPECT_EQ(result.wrongCounts, 0);
    EXPECT_EQ(notices.added - notices.removed, list->getCount());
    EXPECT_LE(list->getCount(), 16);
    // The listener goes first, so that clear() no longer notifies it. It must also be gone before
    // the end of the test, where notices is destroyed ahead of the list.
    list->removeListener(&notices);
    list->setCurrentTrackRef(nullptr);
    list->clear();
}

} // namespace oc
