#pragma once

// The media rows of a library as a recording leaves them, read straight from its database file while the
// engine may still be writing it, and the station that a test adds to be recorded.
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// One media row with its track's labels.
struct RecordedMediaRow
{
    int64_t id = 0;
    std::string title;
    std::string filename;
    int64_t streamInOffset = 0;
    int64_t inOffset = 0;
    int64_t outOffset = 0;
    int64_t inSample = 0;
    int64_t outSample = 0;
    int64_t lengthInFrames = 0;
    int64_t fileSize = 0;
    bool partial = false;

    int64_t streamIn() const { return streamInOffset + inOffset; }
    int64_t streamOut() const { return streamInOffset + outOffset; }
    bool finished() const { return outSample >= 0 && lengthInFrames >= 0 && outOffset > 0; }
    bool operator==(const RecordedMediaRow& other) const = default;
};

inline std::vector<RecordedMediaRow> recordedMediaRows(const std::filesystem::path& database)
{
    std::vector<RecordedMediaRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT M.TrackMediaID, T.Title, M.Filename, M.StreamInOffset, M.InOffset, M.OutOffset, "
                           "M.InSample, M.OutSample, M.LengthInFrames, M.FileSize, M.Partial FROM TrackMedia M "
                           "LEFT JOIN Track T ON T.TrackID = M.TrackID ORDER BY M.TrackMediaID",
                           -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const auto text = [statement](int column)
            {
                const unsigned char* value = sqlite3_column_text(statement, column);
                return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            const auto number = [statement](int column) { return sqlite3_column_int64(statement, column); };
            rows.push_back({ number(0), text(1), text(2), number(3), number(4), number(5), number(6), number(7),
                             number(8), number(9), number(10) != 0 });
        }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The first media of a connection begins at its first byte; the others at the title that started them.
inline bool isFirstMedia(const RecordedMediaRow& row) { return row.streamInOffset == 0 && row.inOffset == 0; }

// The last two media are open and the older of them was started by a title: the newest title's cut is pending,
// and the song before it was recorded from its beginning.
inline bool cutPending(const std::vector<RecordedMediaRow>& rows)
{
    const size_t n = rows.size();
    return n >= 2 && !isFirstMedia(rows[n - 2]) && !rows[n - 2].finished() && !rows[n - 1].finished();
}

// The station a test records: one stream that announces its titles, with the given search window.
inline ReferenceCountedObjectPtr<Radio> recordedStation(const std::string& url, int searchWindowMs)
{
    auto radio = Radio::New();
    radio->setName("Icecast FM");
    radio->ProvidesMetadata(true);
    std::vector<RadioStream> streams(1);
    streams[0].Url(url);
    streams[0].SearchWindowLength(searchWindowMs);
    radio->Streams(streams);
    return radio;
}

// The station the library added, and whether it resumed a source.
class StationAdded : public ILibrary::Listener
{
public:
    void onLibraryDataAdded(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>,
                            ReferenceCountedObjectPtr<IOVNode> newNode) override
    {
        added = newNode;
    }
    void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackList>,
                                     bool, bool, bool) override
    {
        resumed = true;
    }
    ReferenceCountedObjectPtr<IOVNode> added;
    bool resumed = false;
};

} // namespace oc::test
