#pragma once

#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/http/oc_OCHttpRequest.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/io/oc_FeedFormat.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace oc
{

class File;

// The HTTP request that pulls one Shoutcast/ICY stream. It asks for interleaved title metadata, splits
// the body into audio runs and metadata blocks, and hands both to the Parsed… hooks of its subclass
// (the recorder, the live streamer). One instance serves one connection, on the thread that executes it.
//
// A hook returns false to stop the transfer. A hook that throws stops it as well: the body sink keeps the
// exception from unwinding through libcurl, ParsedFinishedImpl still runs, and execute() (or Simulate())
// throws it again once the transfer has ended. A failure of ParsedStartingImpl leaves at once: no
// transfer has started then.
class OCHttpShoutcast : public OCHttpRequest, public ReferenceCountedObject
{
public:
    // A connection that receives nothing for this long is ended, and the feed connects again.
    static constexpr int stallTimeoutMs = 5000;

    OCHttpShoutcast();
    ~OCHttpShoutcast() override;

    void execute() override;

    // Debug switch: copies the raw body, metadata included, to a file in the storage folder.
    void SetDumpStream(bool dump) { dumpStream = dump; }
    bool DumpStream() const { return dumpStream; }
    // The station sends the title before the artist.
    void SetArtistTitleMetadataInverted(bool inverted) { artistTitleInverted = inverted; }
    bool ArtistTitleMetadataInverted() const { return artistTitleInverted; }

    FeedFormat::FeedFormatType Format() const;
    // True once the first body chunk arrived.
    bool HeadersReceived() const { return bodyStarted; }
    // The connection was ended by a failure on this side (the disk), not by the station: the feed tries
    // again soon without backing off.
    bool endedByLocalFailure() const { return localFailure; }
    // The metadata interval went out of step: a block that was no metadata ended the connection.
    bool endedByBrokenMetadata() const { return brokenMetadata; }
    std::string IcyName() const;
    std::string IcyUrl() const;
    std::string IcyGenre() const;
    int IcyBr() const;
    // "icy-metaint", else "icy metaint" (some servers send a blank); 0 when neither is there.
    int64_t IcyMetaint() const;

    const std::string& getMetadata() const { return metadata; }
    void setMetadata(const std::string& text) { metadata = text; }
    const std::string& getMetadataArtist() const { return metadataArtist; }
    void setMetadataArtist(const std::string& text) { metadataArtist = text; }
    const std::string& getMetadataTitle() const { return metadataTitle; }
    void setMetadataTitle(const std::string& text) { metadataTitle = text; }
    const std::string& MetadataStreamUrl() const { return metadataStreamUrl; }
    // Splits the stored metadata text again into artist, title and stream URL.
    void ParseMetadata();

    // Feeds a stored stream through the same hooks as a transfer of it, in chunks of up to 4096 bytes.
    void Simulate(const File& file, const std::string& contentType, const std::string& charset, int64_t metaint,
                  int br);

protected:
    void startingImpl() override;
    size_t writeImpl(const char* data, size_t size, size_t count) override;
    bool finishedImpl() override;

    // A hook that ends the transfer because of a local failure calls this before it returns false.
    void noteLocalFailure() { localFailure = true; }

    virtual void ParsedStartingImpl() = 0;
    // The first body bytes arrived; the response headers are known.
    virtual bool ParsedConnectedImpl() = 0;
    // A run of audio bytes, never metadata; the bytes are the transfer's own, valid only during the call.
    virtual bool ParsedWriteImpl(const char* data, size_t length) = 0;
    // A metadata block was parsed into the metadata fields.
    virtual bool ParsedMetadataReceivedImpl() = 0;
    // The transfer ended: normally, by a stop or by an error.
    virtual bool ParsedFinishedImpl() = 0;

private:
    enum DemuxState : int32_t
    {
        audio = 0,
        lengthByte = 1,
        metadataBlock = 2,
    };

    int64_t metaint = 0;
    int32_t audioCountdown = -1;
    uint64_t metadataRemaining = 0;
    int32_t demuxState = audio;
    bool dumpStream = false;
    ReferenceCountedObjectPtr<IFileWriter> dumpWriter;
    bool artistTitleInverted = false;
    bool bodyStarted = false;
    bool localFailure = false;
    bool brokenMetadata = false;
    // A hook (or the out-of-step check) stopped the transfer.
    bool refused = false;
    std::vector<char> metadataBuffer;
    std::string metadata;
    std::string metadataArtist;
    std::string metadataTitle;
    std::string metadataStreamUrl;
    std::exception_ptr hookFailure;
    // The last audio bytes of a run that could begin a title block out of step (a length byte and the start
    // of its key); passed on with the next run once it shows they are audio.
    std::string heldAudio;

    std::string responseHeaderOrEmpty(const std::string& name) const;
    bool startBody();
    void openDumpFile();
    void dump(const char* data, size_t length);
    bool demultiplex(const char* data, size_t length);
    bool passAudio(const char*& data, size_t& remaining);
    // Passes a run of a stream with metadata, unless a title block lies inside it.
    bool passCheckedAudio(const char* data, size_t length);
    // Passes the first count bytes of the held bytes and the run as they follow each other, holds the rest.
    bool passJoined(const char* data, size_t length, size_t count);
    bool flushHeldAudio();
    // Ends the connection at a block that is out of step with the interval.
    bool endOutOfStep(const char* what);
    void readLengthByte(const char*& data, size_t& remaining);
    bool collectMetadata(const char*& data, size_t& remaining);
    void startAudioPeriod();
    void rethrowHookFailure();
};

} // namespace oc
