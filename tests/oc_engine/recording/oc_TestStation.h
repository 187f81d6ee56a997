#pragma once

// A radio station made the way real ones are: Debian's liquidsoap (a playout program) plays songs made at
// test time to icecast2 on 127.0.0.1 and sends the title at each item. Each mount plays the same songs
// arranged one way: 4 s crossfades in MP3 or in AAC, songs back to back, a spoken station ID between songs,
// or songs over a noise floor with a gap of it between them. Each song is its own mix of tones, a beat and
// noise, loud like today's masters, with a fade-in of 1 to 2 s and a fade-out of 2 to 4 s, and carries a
// melody tone of its own, switched on and off in a pattern of its own, by which it is found in a recording.
//
//     oc::test::IcecastServer icecast;
//     oc::test::TestStation station(icecast, folder, { StationStyle::BackToBack }, { .songs = 4 });
//     station.start();        // liquidsoap and a raw capture of every mount
//     ...record icecast.url(station.mounts()[0].mount)...
//     station.waitUntilPlayed(timeout);

#include "support/oc_ChildProcess.h"
#include "support/oc_IcecastServer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

enum class StationStyle
{
    CrossfadeMp3,
    CrossfadeAac,
    BackToBack,
    StationIds,
    NoiseFloor
};

std::string styleName(StationStyle style);

// One item of the playlist: a song or a station ID, as its audio file.
struct StationItem
{
    std::string artist;
    std::string title;
    std::filesystem::path wav;
    double seconds = 0.0;
    // Where the music starts and ends in the file (a noise floor before and after it is no music).
    double musicFrom = 0.0;
    double musicTo = 0.0;
    // The song's melody tone; 0 for a station ID.
    double melodyHz = 0.0;
    bool song() const { return melodyHz > 0.0; }
};

struct StationMount
{
    StationStyle style;
    std::string mount;
    bool aac = false;
    // The items in the order played; the station stops after the last.
    std::vector<StationItem> playlist;
    std::filesystem::path capture;
};

struct StationOptions
{
    int songs = 4;
    // How often the songs are played in a row.
    int loops = 1;
    // False lets liquidsoap stream as fast as it can.
    bool realTime = false;
};

class TestStation
{
public:
    TestStation(IcecastServer& icecast, const std::filesystem::path& folder, const std::vector<StationStyle>& styles,
                const StationOptions& options);
    ~TestStation();
    TestStation(const TestStation&) = delete;
    TestStation& operator=(const TestStation&) = delete;

    const std::vector<StationMount>& mounts() const { return stationMounts; }

    // Starts the capture of each mount, then liquidsoap, and returns once every mount is up; throws
    // std::runtime_error with liquidsoap's log when they do not come up.
    void start();
    // True once liquidsoap played every item and the captures ended.
    bool waitUntilPlayed(std::chrono::seconds timeout);
    std::string log() const;

private:
    IcecastServer& server;
    std::filesystem::path dir;
    StationOptions options;
    std::vector<StationMount> stationMounts;
    std::unique_ptr<ChildProcess> playout;
    std::vector<std::unique_ptr<ChildProcess>> captures;

    std::vector<StationItem> makeSongs(bool noiseFloor, const std::string& tag) const;
    StationItem makeStationId(int index) const;
    std::filesystem::path writeScript() const;
};

} // namespace oc::test
