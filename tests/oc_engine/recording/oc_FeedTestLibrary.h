/*
 * Stands in for the library during feed tests by turning the overridden calls into entries of one
 * in-order log. An override builds a Call, copies in what has to be seen at that moment, and hands
 * it to record(), which appends it under the mutex. Tests read the log back by operation name
 * through calls() and count(), which take the same mutex, so they can look while other threads are
 * still recording. Setting throwOnNextAdd makes one addTrackMedia fail after it has been logged.
 */
#pragma once

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "support/oc_NullLibrary.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// The library as a feed sees it: records the calls the feed and its requests make, with what the
// station's stream list held when its streams were stored. It stores nothing.
class FeedTestLibrary : public NullLibrary
{
public:
    struct Call
    {
        explicit Call(const std::string& operation, ReferenceCountedObjectPtr<TrackMedia> media = nullptr)
            : operation(operation), media(media)
        {
        }
        std::string operation;
        ReferenceCountedObjectPtr<TrackMedia> media;
        // The type passed to trackActivity; it stays 0 in entries of other operations.
        int activityType = 0;
        std::vector<std::string> streamUrls;
        // Sampled when finishTrackMedia is called, because the entry shares the media object and
        // its state may have moved on by the time a test looks.
        bool writingHasFinished = false;
    };

    // The next addTrackMedia throws, as a failing library call inside a request's hook would.
    std::atomic<bool> throwOnNextAdd { false };

    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList>,
                       const std::string&, const std::string&, bool, bool) override
    {
        // Logged before the throw, so a refused add still shows up in count("addTrackMedia").
        record(Call("addTrackMedia", media));
        // The exchange reads and clears the flag in one step, so one setting fails a single add
        // even when several threads add at once.
        if (throwOnNextAdd.exchange(false))
            OC_THROW("the library refused the media");
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media) override { record(Call("updateTrackMedia", media)); }
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackMedia> media,
                          const std::string&, const std::string&, const std::string&, int, int, int, int,
                          const std::string&, bool) override
    {
        // Logged under its own name so that tests can tell this overload from the one that takes
        // the media alone.
        record(Call("updateTrackMediaContent", media));
    }
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList>) override
    {
        Call call("finishTrackMedia", media);
        call.writingHasFinished = media->getWritingHasFinished();
        record(call);
    }
    void trackActivity(int type, ReferenceCountedObjectPtr<Radio>) override
    {
        Call call("trackActivity");
        call.activityType = type;
        record(call);
    }
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) override
    {
        Call call("updateRadioStationStreams");
        // The URLs are copied now, so later changes to the station's list don't alter what this
        // entry says was stored.
        for (const RadioStream& stream : radio->Streams())
            call.streamUrls.push_back(stream.Url());
        record(call);
    }
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource>) override
    {
        record(Call("deleteTrackSourceFromLibrary"));
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>) override
    {
        record(Call("removeTrackRefsFromPlaylist"));
    }
    void reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<OVTrackSource>,
                                    const std::string&, int) override
    {
        record(Call("reportRecordingWriteFailed"));
    }
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>>, bool) override
    {
        record(Call("setAlreadyExported"));
    }

    std::vector<Call> calls(const std::string& operation) const
    {
        // Taken here and again in record(); the mutex is not recursive, so code that already holds
        // it must not call either one.
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Call> matching;
        for (const Call& call : recorded)
            if (call.operation == operation)
                matching.push_back(call);
        return matching;
    }
    size_t count(const std::string& operation) const { return calls(operation).size(); }

private:
    mutable std::mutex lock;
    std::vector<Call> recorded;

    void record(const Call& call)
    {
        std::lock_guard<std::mutex> guard(lock);
        recorded.push_back(call);
    }
};

} // namespace oc::test
