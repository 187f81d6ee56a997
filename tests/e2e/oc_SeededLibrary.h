#pragma once

// A library as the program leaves it after recording: a station of the user's own with finished recordings,
// whose media are MP3 files made by ffmpeg in the storage folder's "medias". The rows are written by SQL, with
// the values the library itself stores for a finished recording, before the program starts.

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

class OrvaneSession;

struct SeededTrack
{
    std::string artist;
    std::string title;
    int seconds;
    // The tone of the recording, so that each file is a different one.
    int frequency;
    // What the track-information editor holds besides; empty and 0 for none.
    std::string album {};
    int year = 0;
    int trackNumber = 0;
};

struct SeededStation
{
    std::string name;
    std::string homepage;
    std::vector<SeededTrack> tracks;
};

// The rate every seeded recording has, as the recorder stores a 44.1 kHz stream.
constexpr long seededSampleRate = 44100;

// Writes the station, its tracks and their media into the session's "Orvane.db", which must exist already
// (the settings are preset first), and makes each media file. The station's row id is 1; its tracks' ids, media
// ids and reference positions follow the order given, from 1.
void seedStation(const OrvaneSession& session, const SeededStation& station);

// Gives the seeded station its stream, one that sends titles, as the add-station dialog stores a station of the
// user's own.
void seedStationStream(const OrvaneSession& session, const std::string& url);

// The media file of the seeded track (1-based, in the order given).
std::filesystem::path seededMediaFile(const OrvaneSession& session, int track);

// Makes the folder and keeps it as the export folder the user chose before, as the program stores that choice.
// Runs inside the session's settings preset, where the program's folders are known.
void presetExportFolderChoice(const std::filesystem::path& folder);

} // namespace oc::test
