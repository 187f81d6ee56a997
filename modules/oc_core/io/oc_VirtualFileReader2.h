#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_data/general/oc_ITrackMedia.h"

#include <atomic>
#include <cstdint>

namespace oc
{

class FileReader;

// Reads a media file that the recorder may still be writing. While the file grows, reads are held back
// (the reader is buffering) until the minimum buffer of bytes lies ahead of the read position; every
// change of that state is reported through the media so the player can show it. Once writing has
// finished, a read that finds nothing more ends the stream.
class VirtualFileReader2 : public CFileReader, public ITrackMedia::Listener
{
public:
    static constexpr int64_t initialMinimumBuffer = 32768;
    static constexpr int64_t maximumBuffer = 1048576;

    static ReferenceCountedObjectPtr<VirtualFileReader2> Create(ReferenceCountedObjectPtr<ITrackMedia> media);
    static ReferenceCountedObjectPtr<VirtualFileReader2> Create(const File& file, bool writingHasFinished);

    VirtualFileReader2(ReferenceCountedObjectPtr<ITrackMedia> media, const File& file, bool writingHasFinished);
    ~VirtualFileReader2() override;

    bool Open() override;
    bool IsOpen() override;
    unsigned long Read(unsigned char* buffer, unsigned long size) override;
    bool EOS() override { return endOfStream; }
    int64_t Seek(int64_t position) override;
    int64_t Position() override;
    int64_t Length() override;
    // After an underrun: wait for twice as much data ahead as before (up to just below the maximum).
    void ForceBufferRefill() override;
    int MinimumBufferSize() override { return static_cast<int>(minimumBuffer.load()); }
    void Close() override;

    bool getWritingHasFinished() const { return writingHasFinished; }

    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t, int64_t, int64_t,
                                bool finished) override;

private:
    // True while reads must wait for more data.
    bool updateBufferState();
    bool finishedWriting();
    void markWritingFinished();

    ReferenceCountedObjectPtr<ITrackMedia> media;
    File file;
    // The end-of-writing notice may arrive on another thread than the one that reads.
    std::atomic<bool> writingHasFinished;
    std::atomic<bool> endOfStream { false };
    std::atomic<int64_t> minimumBuffer { initialMinimumBuffer };
    std::atomic<int64_t> lastReportedFill { 0 };
    std::atomic<bool> buffering;
    ReferenceCountedObjectPtr<FileReader> inner;
};

} // namespace oc
