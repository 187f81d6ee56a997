#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_core/io/oc_VirtualFileReader2.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <atomic>
#include <mutex>
#include <string>

namespace oc::test
{

// A track media over a file, enough for the audio engine's tests: it keeps the points and the buffer
// state under its lock and keeps the listener contract (a new listener gets the current begin, end and
// buffer state queued to it alone; every change is queued to all listeners on their own queues). Its
// reader is the growing-file reader made for it, as a recorded media's is. Header-only: it needs oc_core.
class TestTrackMedia : public ITrackMedia
{
public:
    explicit TestTrackMedia(const File& file) : file(file), filename(file.getFullPathName()) {}

    void addListener(Listener* listener, CallQueue& queue) override
    {
        // Registering and taking the snapshot happen under one lock, while the notifying methods
        // store under it and queue afterwards. A change that comes at the same moment is therefore
        // in the snapshot, in a later notice or in both, but is not missed. A listener must accept
        // the same values twice.
        std::lock_guard<RecursiveMutex> guard(lock);
        listeners.add(listener, queue);
        // The notices carry a counted pointer to this media, so it must itself be held by a
        // counted pointer, not live on the stack.
        const ReferenceCountedObjectPtr<ITrackMedia> self(this);
        listeners.queue1(listener, &Listener::onTrackMediaBeginChanged, self, primeOffset, inOffset, inSample,
                         static_cast<long>(sampleRate));
        listeners.queue1(listener, &Listener::onTrackMediaEndChanged, self, outOffset, outSample, lengthInFrames,
                         writingHasFinished);
        listeners.queue1(listener, &Listener::onTrackMediaBufferStateChanged, self, bufferTarget, buffered);
    }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    void raiseBufferStateChanged(int64_t target, int64_t current) override
    {
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            bufferTarget = target;
            buffered = current;
        }
        // Queued after the lock is released and after the fields are set, so a listener that asks
        // the media finds this state or a newer one. The notice carries the arguments, not a fresh
        // read of the fields.
        listeners.queue(&Listener::onTrackMediaBufferStateChanged, ReferenceCountedObjectPtr<ITrackMedia>(this), target,
                        current);
    }

    // What the recorder's finishing does, as far as listeners see it.
    void finishWriting(int64_t finalOutOffset) override
    {
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            outOffset = finalOutOffset;
            // The size comes from the file itself, so what was written must have reached it by
            // now.
            fileSize = file.getSize();
            writingHasFinished = true;
            // With target and level both 0, getIsBuffering() gives false, since 0 < 0 does not
            // hold: a finished media no longer waits for data.
            bufferTarget = 0;
            buffered = 0;
        }
        const ReferenceCountedObjectPtr<ITrackMedia> self(this);
        // The end notice goes out before the buffer notice. It passes on outSample and
        // lengthInFrames as they stand, so set them before finishing; otherwise listeners get
        // their initial -1.
        listeners.queue(&Listener::onTrackMediaEndChanged, self, finalOutOffset, outSample, lengthInFrames, true);
        listeners.queue(&Listener::onTrackMediaBufferStateChanged, self, int64_t(0), int64_t(0));
    }

    void setBegin(int64_t prime, int64_t in, int64_t sample, int channels, long rate) override
    {
        {
            std::lock_guard<RecursiveMutex> guard(lock);
            primeOffset = prime;
            inOffset = in;
            inSample = sample;
            numberOfChannels = channels;
            sampleRate = rate;
        }
        // The channel count is stored but is not part of the notice.
        listeners.queue(&Listener::onTrackMediaBeginChanged, ReferenceCountedObjectPtr<ITrackMedia>(this), prime, in,
                        sample, rate);
    }

    int64_t getTrackMediaID() const override { return 0; }
    const File& getFile() const override { return file; }
    std::string getFilename() const override { return filename; }
    // The content type, stream tag, stream-in offset and feed are set before a player takes the media.
    const std::string& getContentType() const override { return contentType; }
    void setContentType(const std::string& type) { contentType = type; }
    int64_t getStreamTag() const override { return locked(streamTag); }
    // Read in every device callback: without a lock, as the real media does.
    int64_t getStreamInOffset() const override { return streamInOffset.load(); }
    int64_t getPrimeOffset() const override { return locked(primeOffset); }
    int64_t getInOffset() const override { return locked(inOffset); }
    int64_t getOutOffset() const override { return locked(outOffset); }
    int64_t getInSample() const override { return locked(inSample); }
    int64_t getOutSample() const override { return locked(outSample); }
    int64_t getLengthInFrames() const override { return locked(lengthInFrames); }
    int64_t getFileSize() const override { return locked(fileSize); }
    // Both offsets are read under one lock, so they belong to the same moment. With inOffset 100
    // and outOffset 5100 the result is 5000; it is negative while outOffset is still below
    // inOffset.
    int64_t getTrackFileSize() const override
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        return outOffset - inOffset;
    }
    int64_t getSampleRate() const override { return locked(sampleRate); }
    bool getPartial() const override { return false; }
    bool getNoPartialTrackCheck() const override { return true; }
    bool getNoTrackLengthCheck() const override { return true; }
    bool getTrimmed() const override { return false; }
    int32_t getPlayStatus() const override { return 0; }
    const std::string& getComments() const override { return comments; }
    bool getAddedToPlaylist() const override { return false; }
    const Time& getCreated() const override { return created; }
    bool getWritingHasFinished() const override { return locked(writingHasFinished); }
    double getLengthInSeconds() const override { return 0.0; }
    // Decided by the path alone: a media whose file gave an empty path name counts as live.
    bool getIsLiveStreaming() const override { return filename.empty(); }
    bool getIsBuffering() const override
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // A new media has 0 of 32768 bytes and so is buffering; at 32768 of 32768 it no longer is.
        return buffered < bufferTarget;
    }
    bool markedForDeletion() const override { return false; }
    bool shouldBeDeleted() const override { return false; }
    std::string getShouldBeDeletedReason() const override { return {}; }
    bool getDeleted() const override { return false; }
    // Only the feed's id: the audio engine compares feeds by it, and oc_core's tests make no feed.
    ReferenceCountedObjectPtr<OVTrackSource> getFeed() const override { return {}; }
    int64_t getFeedID() const override { return feedID; }
    void setFeedID(int64_t id) { feedID = id; }
    // The interface wants a reference, so the feed's name and homepage share the constant empty
    // comments string, which lives as long as the media.
    const std::string& getFeedName() const override { return comments; }
    const std::string& getFeedHomepage() const override { return comments; }
    ITrack* getITrack() const override { return nullptr; }
    ReferenceCountedObjectPtr<IFileReader> createReader() override
    {
        // Create's result is wrapped again as the interface type. The temporary lasts until the
        // end of the statement, so the new pointer takes its count before the old one lets go.
        return ReferenceCountedObjectPtr<IFileReader>(
            VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(this)).get());
    }
    ReferenceCountedObjectPtr<IFileWriter> createWriter() override { return {}; }
    // The setters with empty bodies accept a call and drop the value; for example, after
    // setPartial(true), getPartial() still returns false.
    void setTrackMediaID(int64_t) override {}
    void setStreamTag(int64_t tag) override { setLocked(streamTag, tag); }
    void setCreated(const Time&) override {}
    void setStreamInOffset(int64_t offset) override { streamInOffset = offset; }
    // This and the other setters built on setLocked send no notice. Listeners learn the new value
    // from a later end notice, or when they are added.
    void setOutOffset(int64_t offset) override { setLocked(outOffset, offset); }
    void setOutSample(int64_t sample) override { setLocked(outSample, sample); }
    void setLengthInFrames(int64_t length) override { setLocked(lengthInFrames, length); }
    void setWritingHasFinished(bool finished) override { setLocked(writingHasFinished, finished); }
    void setFileSize(int64_t size) override { setLocked(fileSize, size); }
    void setNoPartialTrackCheck(bool) override {}
    void setNoTrackLengthCheck(bool) override {}
    void setTrimmed(bool) override {}
    void setPlayStatus(int32_t) override {}
    void setAddedToPlaylist(bool) override {}
    void setDeleted(bool, const std::string&) override {}
    void setPartial(bool) override {}
    void setPinned(bool) override {}
    void setComments(const std::string&) override {}
    void setTrack(Track*) override {}
    Track* getTrack() const override { return nullptr; }
    void removeFiles() override {}
    void fromDB(Database&, sqlite3_stmt*, int&) override {}
    void toDB(Database&, sqlite3_stmt*, int&) override {}
    void updateBegin(int, int64_t) override {}
    void updateBeginFromSamplePos(int, int64_t) override {}
    void updateEndFromSamplePos(int64_t) override {}
    void bytesWritten(unsigned long count) override
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        // Moves the end on by the bytes just written: from 1000, a write of 417 gives 1417.
        // fileSize stays as it was.
        outOffset += static_cast<int64_t>(count);
    }
    // Takes the current end as the final one, so call it only after the last bytesWritten.
    void finishWriting() override { finishWriting(getOutOffset()); }
    void finishWriting(int64_t offset, ReferenceCountedObjectPtr<IFrameIndex>) override { finishWriting(offset); }
    void writeCueSheet(bool) override {}

private:
    // Returns a copy, because a reference would be read after the lock had been released.
    template <typename T> T locked(const T& field) const
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        return field;
    }
    // T is deduced from both arguments, so the value must have exactly the field's type or the
    // call does not compile.
    template <typename T> void setLocked(T& field, T value)
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        field = value;
    }

    const File file;
    const std::string filename;
    std::string contentType = "audio/mpeg";
    int64_t feedID = -1;
    int64_t streamTag = 0;
    std::atomic<int64_t> streamInOffset{ 0 };
    const std::string comments;
    const Time created;
    mutable RecursiveMutex lock;
    Listeners<ITrackMedia::Listener> listeners;
    int64_t primeOffset = 0;
    int64_t inOffset = 0;
    int64_t inSample = 0;
    int64_t outOffset = 0;
    // The -1 in this and the next two fields means not known yet, and the getters return it
    // unchanged.
    int64_t outSample = -1;
    int64_t lengthInFrames = -1;
    int64_t fileSize = -1;
    int64_t bufferTarget = 32768;
    int64_t buffered = 0;
    int64_t sampleRate = 0;
    int numberOfChannels = 0;
    bool writingHasFinished = false;
};

// Records what a media tells its listeners, in order.
class RecordingMediaListener : public ITrackMedia::Listener
{
public:
    struct Notice
    {
        char kind; // 'b' begin, 'e' end, 'w' buffer state
        int64_t first;
        int64_t second;
        bool finished;
        // Compares all four fields, so whole vectors of notices can be checked with one ==.
        bool operator==(const Notice&) const = default;
    };

    void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t primeOffset, int64_t inOffset,
                                  int64_t, long) override
    {
        // The sample and the rate are dropped, so two begin notices that differ only in those
        // compare as equal.
        notices.push_back({ 'b', primeOffset, inOffset, false });
    }
    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t outOffset, int64_t outSample, int64_t,
                                bool finished) override
    {
        // The length in frames is not kept.
        notices.push_back({ 'e', outOffset, outSample, finished });
    }
    void onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t target,
                                        int64_t current) override
    {
        notices.push_back({ 'w', target, current, false });
    }

    // Has no lock, so read it on the thread that runs the listener's queue, or once that queue has
    // nothing more to deliver.
    std::vector<Notice> notices;
};

} // namespace oc::test
