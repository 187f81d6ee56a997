#pragma once

// The rows of a library of many recordings, made by SQLite itself from a counter: artists, albums, tracks
// with titles in another order than their IDs, one media each with a small file, and the all-tracks list
// holding one reference per track. Shared by the benchmarks that need a library of years.

#include "oc_data/general/oc_AllTracksTrackSource.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace oc::bench
{

struct AllTracksRows
{
    int tracks = 100000;
    int artists = 2000;
    int albums = 10000;
};

inline void execBenchSql(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// As the rows name them: "m000001.mp3".
inline std::string benchMediaFileName(int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "m%06d.mp3", number);
    return text;
}

// Every row in one transaction, into a database that has the schema.
inline void fillAllTracksRows(sqlite3* db, const AllTracksRows& size)
{
    const auto counted = [](int count)
    {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
               ") ";
    };
    const std::string tracks = std::to_string(size.tracks);
    const std::string artists = std::to_string(size.artists);
    const std::string albums = std::to_string(size.albums);
    execBenchSql(db, "BEGIN TRANSACTION");
    execBenchSql(db, counted(size.artists) + "INSERT INTO Artist (Name) SELECT printf('Artist %06d', i) FROM n");
    execBenchSql(db, counted(size.albums) + "INSERT INTO Album (Name, ArtistID) SELECT printf('Album %06d', i), i % " +
                         artists + " + 1 FROM n");
    // Titles in another order than the IDs, so that sorting has work to do.
    execBenchSql(db, counted(size.tracks) +
                         "INSERT INTO Track (Title, ArtistID, AlbumID, Genre) SELECT printf('Title %06d', (i * 7919) % " +
                         tracks + "), i % " + artists + " + 1, i % " + albums + " + 1, -1 FROM n");
    execBenchSql(db, counted(size.tracks) +
                         "INSERT INTO TrackMedia (TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, "
                         "InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, "
                         "FileSize, SourceFeedID, SourceFeedKind, SourceFeedName, Created) SELECT i, "
                         "printf('medias/m%06d.mp3', i), 'audio/mpeg', 0, 0, 0, 0, 0, 16, 7938000, 2, 44100, 7938000, "
                         "16, 0, 0, printf('Station %06d', i % 300), 1700000000 + i FROM n");
    execBenchSql(db, "INSERT INTO TrackList (TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) VALUES (" +
                         std::to_string(AllTracksTrackSource::Identifier()) + ", 62, 0, 0)");
    execBenchSql(db, counted(size.tracks) +
                         "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) SELECT "
                         "(SELECT TrackListID FROM TrackList WHERE TrackSourceKind = 62), i, i, 0 FROM n");
    execBenchSql(db, "COMMIT TRANSACTION");
}

// The small file of each media in the storage folder's "medias".
inline void writeAllTracksMediaFiles(const std::filesystem::path& medias, int tracks)
{
    for (int i = 1; i <= tracks; ++i)
    {
        const std::string path = (medias / benchMediaFileName(i)).string();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, "0123456789abcdef", 16) == 16;
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw std::runtime_error("cannot write " + path);
    }
}

// A fresh temporary folder, in memory where the system offers it: many files are made and removed in every run.
inline std::filesystem::path makeBenchFolder(const std::string& prefix)
{
    std::string pattern = std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                              ? "/dev/shm/" + prefix + "XXXXXX"
                              : "/tmp/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make " + pattern);
    return pattern;
}

} // namespace oc::bench
