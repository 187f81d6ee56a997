#pragma once

// A radio station on 127.0.0.1 that plays live, for the tests of reconnection and misbehaving streams. It
// plays its songs one after the other on a clock of its own (looped), whether anybody listens or not: a
// client that is away misses that audio, and a new connection first gets a burst of the last seconds, as
// real servers give. Each connection gets "ICY 200 OK", icy-br, icy-metaint (when asked with
// "Icy-MetaData: 1") and a title block at every interval, the song's title when it changed and an empty
// block otherwise.
//
//     auto songs = oc::test::makeLiveSongs(folder, 4, 8.0);   // MP3 128 kbit/s from drascula-music
//     oc::test::LiveIcyStation station({ .songs = songs });
//     station.start();
//     ...record station.url()...
//     station.outage(std::chrono::seconds(2), LiveIcyStation::Close::Reset);  // down for 2 s, then back
//     station.stall(std::chrono::seconds(10));                               // open connections get nothing
//     station.shiftMetaint(700);                                             // blocks come 700 bytes late
//
// Faults:
//   drop(how)           ends every open connection, with a FIN (Close::Fin) or a RST (Close::Reset)
//   goDown(how)         drops and stops listening: new connections are refused until comeBack()
//   outage(time, how)   goDown now and comeBack after the time; a negative time never comes back
//   stall(time)         open connections get nothing for that long, then go on live (the audio between is
//                       missed); new connections within it get headers and then nothing as well
//   shiftMetaint(n)     every open connection sends its next blocks n bytes later than its interval says
//   options.announcedBitRate   a false icy-br header
//   options.fixedTitle  every song is announced with this one title
//   options.speed       plays faster than real time (a long session in seconds)
//
// Whatever was played is known afterwards: songAt(byte) tells which song a byte of the station's audio
// belongs to, and audio() is the whole looped programme, so a recorded file can be placed in it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

struct LiveSong
{
    std::string artist;
    std::string title;
    // Whole MP3 frames without tags.
    std::string mp3;
    double seconds = 0.0;
    // "Artist - Title" as the metadata carries it.
    std::string streamTitle() const { return artist.empty() ? title : artist + " - " + title; }
};

// Songs cut from Debian's drascula-music, one track each, encoded at 128 kbit/s CBR 44.1 kHz stereo.
std::vector<LiveSong> makeLiveSongs(const std::filesystem::path& folder, int count, double seconds);

struct LiveIcyOptions
{
    std::vector<LiveSong> songs;
    int metaint = 8192;
    // The rate the audio is paced at, in kbit/s.
    int bitRate = 128;
    // The icy-br header; 0 sends the true rate.
    int announcedBitRate = 0;
    double speed = 1.0;
    double burstSeconds = 2.0;
    std::string contentType = "audio/mpeg";
    // Not empty: every block carries this title instead of the song's.
    std::string fixedTitle;
};

class LiveIcyStation
{
public:
    enum class Close
    {
        Fin,
        Reset
    };
    using SteadyTime = std::chrono::steady_clock::time_point;

    explicit LiveIcyStation(LiveIcyOptions options);
    ~LiveIcyStation();
    LiveIcyStation(const LiveIcyStation&) = delete;
    LiveIcyStation& operator=(const LiveIcyStation&) = delete;

    // Starts listening and playing; the port stays the same through outages.
    void start();
    void stop();
    std::string url() const;
    int port() const { return boundPort.load(); }

    void drop(Close how);
    void goDown(Close how);
    void comeBack();
    void outage(std::chrono::milliseconds length, Close how);
    void stall(std::chrono::milliseconds length);
    void shiftMetaint(int bytes);

    // When the station came back last, and when each connection was accepted.
    SteadyTime backAt() const;
    std::vector<SteadyTime> acceptTimes() const;
    // When clients closed their connections (seen by the station, stalled or not).
    std::vector<SteadyTime> clientCloseTimes() const;
    int openConnections() const { return open.load(); }

    // The looped programme: every song's bytes one after the other; byte b of the stream is audio()[b % size].
    const std::string& audio() const { return programme; }
    // The song a byte of the stream belongs to (index into the options' songs).
    size_t songAt(uint64_t streamByte) const;
    // Where song i begins in audio().
    uint64_t songStart(size_t index) const { return starts.at(index); }
    // Stream bytes played so far.
    uint64_t livePosition() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    LiveIcyOptions options;
    std::string programme;
    std::vector<uint64_t> starts;
    // Set again, to the same port, when the station comes back on its outage thread.
    std::atomic<int> boundPort { 0 };
    std::atomic<int> open { 0 };

    void listen();
    void closeListener();
    void acceptLoop();
    void serve(int socket, uint64_t generation);
    bool sendAll(int socket, const std::string& bytes, uint64_t generation);
    std::string blockFor(uint64_t streamByte, std::string& lastTitle) const;
    bool clientClosed(int socket);
};

} // namespace oc::test
