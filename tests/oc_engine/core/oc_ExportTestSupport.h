/*
 * Supplies the inputs of an export job and catches its one call back into the library. An
 * ExportTrackRef ties an ExportMedia and a Track to the texts shown for them, and ExportedMarks
 * stands in for the library. The fields are public and the getters read them at each call, so a
 * test can change a media or a reference after handing it over.
 */
#pragma once

// Doubles for the track export: a track reference with its column texts, a media over a real audio file,
// and a library that records which tracks were marked as exported.

#include "oc_basics/files/oc_File.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_FakeTrackMedia.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_Track.h"
#include "support/oc_NullLibrary.h"

#include <map>
#include <string>
#include <vector>

namespace oc::test
{

// A recorded (or still growing) byte range of an audio file.
class ExportMedia : public FakeTrackMedia
{
public:
    ExportMedia(const std::string& path, const std::string& contentType, int64_t in, int64_t out)
        : FakeTrackMedia(1), file(path), contentType(contentType), in(in), out(out)
    {
    }

    // The getters that return references point into this object, so their results last no longer
    // than the media and show later changes to its fields.
    const File& getFile() const override { return file; }
    const std::string& getContentType() const override { return contentType; }
    int64_t getInOffset() const override { return in; }
    int64_t getOutOffset() const override { return out; }
    const std::string& getComments() const override { return comments; }
    const Time& getCreated() const override { return created; }
    bool getWritingHasFinished() const override { return finished; }
    bool getIsLiveStreaming() const override { return live; }
    const std::string& getFeedName() const override { return feedName; }
    const std::string& getFeedHomepage() const override { return feedHomepage; }

    File file;
    std::string contentType;
    int64_t in;
    // To act as a recording in progress, a test sets finished to false and raises this offset as
    // the file grows.
    int64_t out;
    std::string comments;
    // A fixed time, so that results do not depend on when the test runs.
    Time created = Time(1700000000000LL);
    bool finished = true;
    bool live = false;
    std::string feedName;
    std::string feedHomepage;
};

class ExportTrackRef : public ITrackRef
{
public:
    ExportTrackRef(ReferenceCountedObjectPtr<ITrackMedia> media, ReferenceCountedObjectPtr<Track> track,
                   const std::string& artist, const std::string& album, const std::string& title)
        : media(std::move(media)), track(std::move(track)), columns { { TrackRefColumn::title, title },
                                                                      { TrackRefColumn::artist, artist },
                                                                      { TrackRefColumn::album, album } }
    {
    }

    // The same id for each reference, so tests must tell references apart by pointer, track or
    // texts.
    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return track; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return nullptr; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id column) const override
    {
        const auto found = columns.find(column);
        // Columns other than title, artist and album give an empty string unless a test adds them
        // to the map.
        return found == columns.end() ? std::string() : found->second;
    }

    ReferenceCountedObjectPtr<ITrackMedia> media;
    ReferenceCountedObjectPtr<Track> track;
    std::map<TrackRefColumn::Id, std::string> columns;
};

class ExportedMarks : public NullLibrary
{
public:
    // Appends one pair per track, in call order, without merging repeats: two tracks marked in one
    // call add two entries, and marking them again adds two more.
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) override
    {
        for (const auto& track : tracks)
            marked.push_back({ track.get(), exported });
    }

    // The pointers are not owning. They serve to compare identity, and the test must hold the
    // tracks for as long as it looks through them.
    std::vector<std::pair<ITrack*, bool>> marked;
};

} // namespace oc::test
