#pragma once

// A track media that only has an ID, for the media list of a track; every other operation does nothing.

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackMedia.h"

namespace oc::test
{

class FakeTrackMedia : public TrackMedia
{
public:
    explicit FakeTrackMedia(int64_t id) : trackMediaID(id) {}

    // The listener is not kept, so it receives no notices, neither the current state on joining
    // nor later changes.
    void addListener(Listener* listener, CallQueue& queue) override {}
    void removeListener(Listener* listener) override {}
    int64_t getTrackMediaID() const override { return trackMediaID; }
    // The references returned here and by the string and time getters point to members, so they
    // are valid only as long as this object.
    const File& getFile() const override { return file; }
    std::string getFilename() const override { return text; }
    const std::string& getContentType() const override { return text; }
    int64_t getStreamTag() const override { return 0; }
    int64_t getStreamInOffset() const override { return 0; }
    int64_t getPrimeOffset() const override { return 0; }
    int64_t getInOffset() const override { return 0; }
    int64_t getOutOffset() const override { return 0; }
    int64_t getInSample() const override { return 0; }
    int64_t getOutSample() const override { return 0; }
    int64_t getLengthInFrames() const override { return 0; }
    int64_t getFileSize() const override { return 0; }
    int64_t getTrackFileSize() const override { return 0; }
    int64_t getSampleRate() const override { return 0; }
    bool getPartial() const override { return false; }
    bool getNoPartialTrackCheck() const override { return false; }
    bool getNoTrackLengthCheck() const override { return false; }
    bool getTrimmed() const override { return false; }
    int32_t getPlayStatus() const override { return 0; }
    const std::string& getComments() const override { return text; }
    bool getAddedToPlaylist() const override { return false; }
    const Time& getCreated() const override { return time; }
    // Stays false even after setWritingHasFinished(true) or finishWriting, so code that waits for
    // this media to finish would wait for ever.
    bool getWritingHasFinished() const override { return false; }
    double getLengthInSeconds() const override { return 0; }
    bool getIsLiveStreaming() const override { return false; }
    bool getIsBuffering() const override { return false; }
    bool markedForDeletion() const override { return false; }
    bool shouldBeDeleted() const override { return false; }
    // Returned by value, so an empty temporary will do; the getters that return references need a
    // member behind them.
    std::string getShouldBeDeletedReason() const override { return {}; }
    bool getDeleted() const override { return false; }
    // Null, as are the track, the reader and the writer below. Code under test that follows one of
    // these pointers without a check will crash.
    ReferenceCountedObjectPtr<OVTrackSource> getFeed() const override { return nullptr; }
    const std::string& getFeedName() const override { return text; }
    const std::string& getFeedHomepage() const override { return text; }
    ITrack* getITrack() const override { return nullptr; }
    ReferenceCountedObjectPtr<IFileReader> createReader() override { return nullptr; }
    ReferenceCountedObjectPtr<IFileWriter> createWriter() override { return nullptr; }
    // Ignored like the other setters: an object made with ID 7 still reports 7 after
    // setTrackMediaID(9).
    void setTrackMediaID(int64_t id) override {}
    void setStreamTag(int64_t tag) override {}
    void setCreated(const Time& created) override {}
    void setStreamInOffset(int64_t offset) override {}
    void setOutOffset(int64_t offset) override {}
    void setOutSample(int64_t sample) override {}
    void setLengthInFrames(int64_t length) override {}
    void setWritingHasFinished(bool finished) override {}
    void setFileSize(int64_t size) override {}
    void setNoPartialTrackCheck(bool flag) override {}
    void setNoTrackLengthCheck(bool flag) override {}
    void setTrimmed(bool flag) override {}
    void setPlayStatus(int32_t status) override {}
    void setAddedToPlaylist(bool flag) override {}
    // getDeleted stays false and the reason is dropped, so a test cannot use this class to observe
    // a deletion.
    void setDeleted(bool flag, const std::string& reason) override {}
    void setPartial(bool flag) override {}
    void setPinned(bool flag) override {}
    void setComments(const std::string& comments) override {}
    // The link to the track is not kept, and getTrack returns null even after this call.
    void setTrack(Track* track) override {}
    Track* getTrack() const override { return nullptr; }
    void removeFiles() override {}
    // The column counter is a reference but is left where it was, here and in toDB, so a caller
    // that goes on with further columns sees no advance.
    void fromDB(Database& database, sqlite3_stmt* statement, int& column) override {}
    void toDB(Database& database, sqlite3_stmt* statement, int& column) override {}
    void updateBegin(int primeFrames, int64_t inOffset) override {}
    void updateBeginFromSamplePos(int primeFrames, int64_t inSample) override {}
    void updateEndFromSamplePos(int64_t outSample) override {}
    void setBegin(int64_t primeOffset, int64_t inOffset, int64_t inSample, int numberOfChannels,
                  long sampleRate) override
    {
    }
    void bytesWritten(unsigned long count) override {}
    void finishWriting() override {}
    void finishWriting(int64_t outOffset) override {}
    // The frame index is passed by value and not stored, so this call's reference to it is
    // released when the call ends.
    void finishWriting(int64_t outOffset, ReferenceCountedObjectPtr<IFrameIndex> frameIndex) override {}
    void raiseBufferStateChanged(int64_t target, int64_t current) override {}
    void writeCueSheet(bool unused) override {}

private:
    // The one member that differs between objects; the rest keep their default values.
    int64_t trackMediaID;
    File file;
    // Shared by the filename, content type, comments, feed name and feed homepage getters. Giving
    // it a value would change all five at once.
    std::string text;
    Time time;
};

} // namespace oc::test
