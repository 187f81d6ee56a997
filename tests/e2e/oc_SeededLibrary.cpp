/*
 * Fills a session's library with one station and its recordings, writing the rows by SQL and
 * making the audio files with ffmpeg. The database and its tables must exist already, since the
 * code opens the file without creating it and only inserts and updates rows. seedStation() comes
 * first, because seedStationStream() builds on its station with RadioID 1.
 * presetExportFolderChoice() is separate and stores a folder choice in the user defaults and the
 * options. SQL and bookmark failures are thrown as std::runtime_error.
 */
#include "oc_SeededLibrary.h"

#include "oc_OrvaneSession.h"
#include "foundation/oc_Bookmark.h"
#include "foundation/oc_UserDefaults.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "support/oc_Fixtures.h"

#include <sqlite3.h>

#include <ctime>
#include <map>
#include <stdexcept>

namespace oc::test
{

namespace
{

// The track list the library keeps for the all-tracks source, under this source id.
constexpr const char* seededAllTracksSourceId = "9223372036854775806";

// A connection for writing that turns SQL errors into exceptions. Closing it rolls back an open
// transaction, so a seeding that throws between BEGIN and COMMIT leaves none of its rows behind.
class SeededDatabase
{
public:
    explicit SeededDatabase(const std::filesystem::path& file)
    {
        // Opened without the create flag, so a missing database is an error here instead of a new
        // file without tables.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
        sqlite3_busy_timeout(db, 10000);
    }
    ~SeededDatabase() { sqlite3_close(db); }

    void execute(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        {
            // Copied before the message is freed, because the exception needs the text afterwards.
            const std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(text + " in: " + sql);
        }
    }

    // The statement's values bound as texts, in order; run once.
    void run(const std::string& sql, const std::vector<std::string>& values)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
        // SQLite counts parameters from 1, hence i + 1. Numbers can be passed as texts too, since
        // columns with a numeric type convert them when they are stored.
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        // The statement is finalized before the result is checked, so it is released on the
        // failure path as well. Only SQLITE_DONE passes, so a query that returns a row would
        // throw.
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }

private:
    sqlite3* db = nullptr;
};

std::string seededMediaName(int track)
{
    // Relative to the storage folder: track 3 is medias/seeded3.mp3. The same text goes into the
    // Filename column, which keeps the row and the file on disk together.
    return "medias/seeded" + std::to_string(track) + ".mp3";
}

} // namespace

std::filesystem::path seededMediaFile(const OrvaneSession& session, int track)
{
    return session.storageFolder() / seededMediaName(track);
}

void seedStation(const OrvaneSession& session, const SeededStation& station)
{
    // Needed before the first recording, as ffmpeg does not create missing folders for its output.
    std::filesystem::create_directories(session.storageFolder() / "medias");
    SeededDatabase db(session.database());
    // One transaction for the whole library, so other connections see all of it or nothing. The
    // write lock is held from the first insert to the commit, including the time ffmpeg takes.
    db.execute("BEGIN");
    db.run("INSERT INTO Radio (RadioID, ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, "
           "Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, "
           "City, CountryID, Format, Bitrate, UserStarted, UserRecorded, Favorite, FavoriteSortOrder) "
           "VALUES (1, 0, 0, '', '', '', ?, '', '', 1, 0, 0, 0, 0, ?, '', 0, 0, 0, 0, 0, 0, 0)",
           { station.name, station.homepage });
    // List 1 is for all tracks and list 2 for the station, whose source id 1 is its RadioID. The
    // TrackRef rows below rely on these two list ids.
    db.execute("INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) "
               "VALUES (1, " + std::string(seededAllTracksSourceId) + ", 62, 0, 0), (2, 1, 1, 0, 0)");

    std::map<std::string, int> artists;
    const std::string created = std::to_string(std::time(nullptr));
    int refId = 0;
    for (size_t i = 0; i < station.tracks.size(); ++i)
    {
        const SeededTrack& track = station.tracks[i];
        // Ids start at 1, and the same number serves as the track's, its media's and its album's
        // id and in the file name.
        const int id = static_cast<int>(i + 1);
        const std::filesystem::path file = seededMediaFile(session, id);
        ffmpeg({ "-f", "lavfi", "-i",
                 "sine=frequency=" + std::to_string(track.frequency) + ":sample_rate=44100:duration="
                     + std::to_string(track.seconds),
                 "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", file.string() });
        if (artists.count(track.artist) == 0)
        {
            // Worked out before the map grows. Artists are numbered as they first appear, so
            // tracks by A, B and A get the ids 1, 2 and 1.
            const int artistId = static_cast<int>(artists.size() + 1);
            artists[track.artist] = artistId;
            db.run("INSERT INTO Artist (ArtistID, Name, ImageSearchPerformed, StorageSize) VALUES (?, ?, 0, 0)",
                   { std::to_string(artistId), track.artist });
        }
        // Written as both the end sample and the length, so the whole recording counts. The audio
        // is made at 44100 Hz and the row says the same, so seededSampleRate must agree with both.
        const std::string frames = std::to_string(static_cast<long long>(track.seconds) * seededSampleRate);
        // Each album of its own, named by the track's id.
        if (!track.album.empty())
            db.run(
                "INSERT INTO Album (AlbumID, ArtistID, Name, Year) VALUES (?, ?, ?, ?)",
                { std::to_string(id), std::to_string(artists[track.artist]), track.album, std::to_string(track.year) });
        db.run("INSERT INTO Track (TrackID, Title, TrackNumber, ArtistID, AlbumID, Genre, Rating, AlreadyExported, "
               "MetadataSearchPerformed) VALUES (?, ?, ?, ?, ?, -1, 0, 0, 0)",
               { std::to_string(id), track.title, std::to_string(track.trackNumber),
                 std::to_string(artists[track.artist]), track.album.empty() ? "0" : std::to_string(id) });
        // The file size is read from disk, so ffmpeg must have written the file by now.
        db.run("INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, "
               "PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, "
               "FileSize, Partial, NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, "
               "SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment) "
               "VALUES (?, ?, ?, 'audio/mpeg', 0, 0, 0, 0, 0, 0, ?, 2, 44100, ?, ?, 0, 1, 1, 0, 0, 1, 1, ?, ?, ?, '')",
               { std::to_string(id), std::to_string(id), seededMediaName(id), frames, frames,
                 std::to_string(std::filesystem::file_size(file)), station.name, station.homepage, created });
        // Every recording is in the station's list and in the list of all tracks.
        db.run("INSERT INTO TrackRef (TrackRefID, TrackListID, TrackID, TrackMediaID, Pos, Pinned) "
               "VALUES (?, 2, ?, ?, ?, 0)",
               { std::to_string(++refId), std::to_string(id), std::to_string(id), std::to_string(id) });
        // Continues the same counter, so track 3 has reference 5 in the station's list and 6 here.
        // Positions follow the track id in the station's list, while here they are all 0.
        db.run("INSERT INTO TrackRef (TrackRefID, TrackListID, TrackID, TrackMediaID, Pos, Pinned) "
               "VALUES (?, 1, ?, ?, 0, 0)",
               { std::to_string(++refId), std::to_string(id), std::to_string(id) });
    }
    db.execute("COMMIT");
}

void seedStationStream(const OrvaneSession& session, const std::string& url)
{
    // An UPDATE that matches no row is no error in SQLite, so a forgotten seedStation() would not
    // show at this point.
    SeededDatabase db(session.database());
    // The stream sends its titles, as the validation of the address found.
    db.execute("UPDATE Radio SET ProvidesMetadata = 1 WHERE RadioID = 1");
    db.run("INSERT INTO RadioPlaylist (RadioPlaylistID, RadioID, Url, Bitrate, Active, Disabled) "
           "VALUES (1, 1, ?, 128, 1, 0)",
           { url });
}

void presetExportFolderChoice(const std::filesystem::path& folder)
{
    // The folder is created first so that the bookmark is made for one that exists.
    std::filesystem::create_directories(folder);
    std::string data;
    platform::Error error;
    if (!platform::Bookmark::createBookmarkData(folder.string(), data, error))
        throw std::runtime_error("no bookmark for " + folder.string());
    platform::UserDefaults defaults(Options::AppDataDirectory().getFullPathName());
    defaults.setData(BookmarkedFolder::bookmarkKey, data);
    if (!defaults.synchronize())
        throw std::runtime_error("the bookmark could not be stored");
    // Set only after the bookmark is stored, so a failure above leaves the option as it was.
    // Saving is left to the caller, as presetSettings() does after its change function.
    Options::ExportDirectory(File(folder.string()));
}

} // namespace oc::test
