#pragma once

// A radio station made the way real ones are: Debian's liquidsoap (a playout program) plays songs to
// icecast2 on 127.0.0.1 and sends the title at each item. Each mount plays its songs arranged one way: 4 s
// crossfades in MP3 or in AAC, songs back to back, a spoken station ID between songs, songs over a noise
// floor with a gap of it between them, a block of short items between songs, or a presenter over each
// song's start. The songs are made at test time (each its own mix of tones, a beat and noise, loud like
// today's masters, with a fade-in of 1 to 2 s and a fade-out of 2 to 4 s, and a melody tone of its own,
// switched on and off in a pattern of its own, by which it is found in a recording) or are real
// recordings (see oc_StationRecordings.h).
//
//     oc::test::IcecastServer icecast;
//     oc::test::TestStation station(icecast, folder, { { StationStyle::BackToBack } }, { .songs = 4 });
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
    NoiseFloor,
    ShortItems,
    Presenter
};

enum class StationMusic
{
    Synthetic,
    Recordings
};

struct MountPlan
{
    StationStyle style;
    StationMusic music = StationMusic::Synthetic;
};

std::string styleName(StationStyle style);
std::string mountName(const MountPlan& plan);

enum class ItemKind
{
    Song,
    StationId,
    ShortItem
};

// One item of the playlist: a song, a station ID or a short item (a jingle, an advert), as its audio file.
struct StationItem
{
    std::string artist;
    std::string title;
    std::filesystem::path wav;
    double seconds = 0.0;
    // Where the music starts and ends in the file (a noise floor before and after it is no music).
    double musicFrom = 0.0;
    double musicTo = 0.0;
    // A made song's melody tone; 0 for every other item.
    double melodyHz = 0.0;
    ItemKind kind = ItemKind::Song;
    // How long a presenter speaks over the song's start, the music lowered under the voice; 0 for none.
    double presenterSeconds = 0.0;
    bool song() const { return kind == ItemKind::Song; }
};

struct StationMount
{
    StationStyle style;
    StationMusic music = StationMusic::Synthetic;
    std::string mount;
    bool aac = false;
    // The items in the order played; the station stops after the last.
    std::vector<StationItem> playlist;
    // The raw capture of the mount with its titles ("Icy-MetaData: 1"), the headers of its response, and
    // where its audio alone goes.
    std::filesystem::path icyCapture;
    std::filesystem::path captureHeaders;
    std::filesystem::path capture;
    std::string name() const { return mountName({ style, music }); }
};

struct StationOptions
{
    int songs = 4;
    // The real recordings' mounts play this many of them (see oc_StationRecordings.h).
    int realSongs = 4;
    int realLoops = 1;
    // How often the songs are played in a row.
    int loops = 1;
    // False lets liquidsoap stream as fast as it can.
    bool realTime = false;
};

class TestStation
{
public:
    // Throws std::runtime_error when an item cannot be made (a real recording that is not installed).
    TestStation(IcecastServer& icecast, const std::filesystem::path& folder, const std::vector<MountPlan>& plans,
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
    // Items several mounts play, made once.
    std::vector<StationItem> madeSongs;
    std::vector<StationItem> noisySongs;
    std::vector<StationItem> realSongs;
    std::vector<StationItem> introSongs;
    std::vector<StationItem> stationIds;
    std::vector<StationItem> shortItems;

    std::vector<StationItem> makeSongs(bool noiseFloor, const std::string& tag) const;
    std::vector<StationItem> playlistOf(const MountPlan& plan);
    StationItem makeStationId(int index) const;
    std::filesystem::path writeScript() const;
};

} // namespace oc::test
