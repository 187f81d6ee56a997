#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace oc
{

class CallQueue;
class Database;
class File;
class IFileReader;
class IFileWriter;
class IFrameIndex;
class ITrack;
class OVTrackSource;
class Time;
class Track;

// One recorded audio file of a track, with the sample-accurate points where the song begins and ends in
// it, the bookkeeping that decides whether the file stays, and the notices that tell players and readers
// when those points or the fill state of the file change. Byte offsets count bytes of the media file,
// samples count sample frames of the decoded audio; -1 means not known.
class ITrackMedia : public ReferenceCountedObject
{
public:
    // Callbacks, each queued onto the call queue the listener registered with, never called inside the
    // operation that raised them.
    class Listener
    {
    public:
        virtual void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t primeOffset,
                                              int64_t inOffset, int64_t inSample, long sampleRate)
        {
        }
        virtual void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t outOffset,
                                            int64_t outSample, int64_t lengthInFrames, bool writingHasFinished)
        {
        }
        virtual void onTrackMediaWrite(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t, int64_t) {}
        virtual void onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t target,
                                                    int64_t current)
        {
        }

    protected:
        ~Listener() = default;
    };

    ~ITrackMedia() override = default;

    // Registers the listener and, under the media's lock, queues to it alone the current begin, end and
    // buffer state, so a new listener never has to ask for them.
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;

    virtual int64_t getTrackMediaID() const = 0;
    // The audio file in the storage folder; its side files share its name with another extension.
    virtual const File& getFile() const = 0;
    virtual std::string getFilename() const = 0;
    // MIME type of the recorded stream ("audio/mpeg", "audio/aacp"); empty when not known.
    virtual const std::string& getContentType() const = 0;
    // Start time (seconds since 1970) of the recording; media of one continuous recording share it.
    virtual int64_t getStreamTag() const = 0;
    // Position of the file's first byte in the continuous stream of its recording.
    virtual int64_t getStreamInOffset() const = 0;
    // Where decoding starts so that the decoder has settled by the in point.
    virtual int64_t getPrimeOffset() const = 0;
    virtual int64_t getInOffset() const = 0;
    virtual int64_t getOutOffset() const = 0;
    virtual int64_t getInSample() const = 0;
    virtual int64_t getOutSample() const = 0;
    virtual int64_t getLengthInFrames() const = 0;
    // Size of the finished file; -1 while it is written.
    virtual int64_t getFileSize() const = 0;
    virtual int64_t getTrackFileSize() const = 0;
    virtual int64_t getSampleRate() const = 0;
    virtual bool getPartial() const = 0;
    virtual bool getNoPartialTrackCheck() const = 0;
    virtual bool getNoTrackLengthCheck() const = 0;
    virtual bool getTrimmed() const = 0;
    virtual int32_t getPlayStatus() const = 0;
    virtual const std::string& getComments() const = 0;
    virtual bool getAddedToPlaylist() const = 0;
    virtual const Time& getCreated() const = 0;
    // False while the recorder still appends to the file.
    virtual bool getWritingHasFinished() const = 0;
    virtual double getLengthInSeconds() const = 0;
    // The transient media of a station streamed live without recording.
    virtual bool getIsLiveStreaming() const = 0;
    virtual bool getIsBuffering() const = 0;
    virtual bool markedForDeletion() const = 0;
    virtual bool shouldBeDeleted() const = 0;
    virtual std::string getShouldBeDeletedReason() const = 0;
    virtual bool getDeleted() const = 0;
    // The station or personal radio that recorded the media; empty when there is none.
    virtual ReferenceCountedObjectPtr<OVTrackSource> getFeed() const = 0;
    // The local id (getID) of that feed; -1 when there is none. The audio engine compares feeds by it.
    virtual int64_t getFeedID() const = 0;
    virtual const std::string& getFeedName() const = 0;
    virtual const std::string& getFeedHomepage() const = 0;
    virtual ITrack* getITrack() const = 0;
    // A new reader over the media's data: it follows a file that is still growing.
    virtual ReferenceCountedObjectPtr<IFileReader> createReader() = 0;
    virtual ReferenceCountedObjectPtr<IFileWriter> createWriter() = 0;

    virtual void setTrackMediaID(int64_t id) = 0;
    virtual void setStreamTag(int64_t tag) = 0;
    virtual void setCreated(const Time& created) = 0;
    virtual void setStreamInOffset(int64_t offset) = 0;
    virtual void setOutOffset(int64_t offset) = 0;
    virtual void setOutSample(int64_t sample) = 0;
    virtual void setLengthInFrames(int64_t length) = 0;
    virtual void setWritingHasFinished(bool finished) = 0;
    virtual void setFileSize(int64_t size) = 0;
    virtual void setNoPartialTrackCheck(bool flag) = 0;
    virtual void setNoTrackLengthCheck(bool flag) = 0;
    virtual void setTrimmed(bool flag) = 0;
    virtual void setPlayStatus(int32_t status) = 0;
    virtual void setAddedToPlaylist(bool flag) = 0;
    virtual void setDeleted(bool flag, const std::string& reason) = 0;
    virtual void setPartial(bool flag) = 0;
    virtual void setPinned(bool flag) = 0;
    virtual void setComments(const std::string& comments) = 0;
    virtual void setTrack(Track* track) = 0;
    virtual Track* getTrack() const = 0;
    virtual void removeFiles() = 0;
    // column is the running column index; every read or bind advances it by one.
    virtual void fromDB(Database& database, sqlite3_stmt* statement, int& column) = 0;
    virtual void toDB(Database& database, sqlite3_stmt* statement, int& column) = 0;
    virtual void updateBegin(int primeFrames, int64_t inOffset) = 0;
    virtual void updateBeginFromSamplePos(int primeFrames, int64_t inSample) = 0;
    virtual void updateEndFromSamplePos(int64_t outSample) = 0;
    virtual void setBegin(int64_t primeOffset, int64_t inOffset, int64_t inSample, int numberOfChannels,
                          long sampleRate) = 0;
    virtual void bytesWritten(unsigned long count) = 0;
    virtual void finishWriting() = 0;
    virtual void finishWriting(int64_t outOffset) = 0;
    virtual void finishWriting(int64_t outOffset, ReferenceCountedObjectPtr<IFrameIndex> frameIndex) = 0;
    // Stores the buffer state of the media's playback reader and queues it to every listener.
    virtual void raiseBufferStateChanged(int64_t target, int64_t current) = 0;
    virtual void writeCueSheet(bool unused) = 0;
};

} // namespace oc
