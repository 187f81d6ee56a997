#pragma once

// Track media on real files: a library with a storage folder in a temporary home, audio made with the
// ffmpeg tool once per test program, and a listener that records the media's notices.

#include "oc_LibraryTest.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_DecoderTestSupport.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// A station as the recorder's feed.
class TestStation : public OVTrackSource
{
public:
    explicit TestStation(int64_t id) : OVTrackSource(TrackSourceKind::radioStation, "Station", "", "") { setID(id); }
    void getResumePlayModeFlags(bool&, bool&, bool&) const override {}
};

// Every notice as one line of text, in the order they were delivered.
class MediaNotices : public ITrackMedia::Listener
{
public:
    void onTrackMediaBeginChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t primeOffset, int64_t inOffset,
                                  int64_t inSample, long sampleRate) override
    {
        lines.push_back("begin " + std::to_string(primeOffset) + " " + std::to_string(inOffset) + " " +
                        std::to_string(inSample) + " " + std::to_string(sampleRate));
    }
    void onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t outOffset, int64_t outSample,
                                int64_t lengthInFrames, bool finished) override
    {
        lines.push_back("end " + std::to_string(outOffset) + " " + std::to_string(outSample) + " " +
                        std::to_string(lengthInFrames) + " " + (finished ? "finished" : "writing"));
    }
    void onTrackMediaBufferStateChanged(ReferenceCountedObjectPtr<ITrackMedia>, int64_t target,
                                        int64_t current) override
    {
        lines.push_back("buffer " + std::to_string(target) + " " + std::to_string(current));
    }

    // Delivers what is queued and hands out what arrived since the last call.
    std::vector<std::string> take()
    {
        queue.synchronize();
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    ManualCallQueue queue { "MediaNotices" };

private:
    std::vector<std::string> lines;
};

class TrackMediaTest : public LibraryTest
{
protected:
    using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

    // The deletion rules read the minimum length; each test starts from the usual 90 s, whatever ran before.
    TrackMediaTest()
    {
        Decoder::InitDecoders();
        SystemInfo::setMinimumMediaLength(90);
    }

    // A media of a file in the storage folder; the file is a copy of the given audio, when there is one.
    MediaPtr mediaOf(const std::string& name, const std::filesystem::path& audio = {},
                     const std::string& contentType = "audio/mpeg")
    {
        if (!audio.empty())
        {
            std::filesystem::create_directories((storage / name).parent_path());
            std::filesystem::copy_file(audio, storage / name, std::filesystem::copy_options::overwrite_existing);
        }
        return TrackMedia::New(0, nullptr, "", "", name, contentType);
    }

    // 30 s of stereo sound as a constant-bitrate MP3 at 44100 Hz, made once.
    static const std::filesystem::path& mp3()
    {
        static const std::filesystem::path file =
            encode(audioFolder() / "stereo30.mp3", stereoSignal(30), plainMp3("128k"));
        return file;
    }

    static const std::filesystem::path& aac()
    {
        static const std::filesystem::path file = encode(audioFolder() / "stereo10.aac", stereoSignal(10), adtsAac());
        return file;
    }

private:
    static const std::filesystem::path& audioFolder()
    {
        static const TempDir folder;
        return folder.path();
    }
};

} // namespace oc::test
