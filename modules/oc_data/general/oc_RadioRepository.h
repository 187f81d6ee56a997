#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_Radio.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

// Reads and writes stations with their genre links, playlists and streams, and keeps one object per stored
// station. A station is written together with its child rows, or not at all. Runs on the library thread
// only; no lock of its own.
class RadioRepository : public Repository
{
public:
    using RadioPtr = ReferenceCountedObjectPtr<Radio>;

    RadioRepository() = default;
    explicit RadioRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}
    ~RadioRepository() override;

    // Finalizes the statement that IsFavorite keeps.
    void Close() override;

    RadioPtr getByID(int64_t id);
    RadioPtr getByServerID(int64_t serverID);
    // The station one of whose playlists has exactly this address.
    RadioPtr getByPlaylist(const std::string& url);
    // Ids of 0 and below and ids without a station are passed over.
    void getByIDs(const std::vector<int64_t>& ids, std::vector<RadioPtr>& out);
    void getFavorites(std::vector<RadioPtr>& out);
    // The stations the user added by hand, by name.
    void getAll(std::vector<RadioPtr>& out);
    void getRecents(std::vector<RadioPtr>& out);
    void getRecordingTrackSources(std::vector<RadioPtr>& out);
    // The languages are not part of a loaded station; nothing calls this on the load path.
    void FillLanguages(Radio& station);
    bool isInCache(const RadioPtr& station) const;

    bool IsFavorite(int64_t id);
    bool Exists(const RadioPtr& station);

    // On failure nothing is written, the station keeps its former id and the identity map is unchanged.
    void Insert(const RadioPtr& station);
    void Update(const RadioPtr& station);
    void InsertOrUpdate(const RadioPtr& station);
    // Only the columns the user changes locally; the child rows stay.
    void updateLocalState(const RadioPtr& station);
    // Replaces the station's stream rows by its stream list and gives the listed streams their row ids.
    void refreshStreamEntities(const RadioPtr& station);
    void Delete(const RadioPtr& station);
    void Delete(int64_t id);
    // Every station and child row; the identity map is emptied too.
    void Clear();

    static const char* const _GetPrefix;

private:
    RadioPtr Fill(sqlite3_stmt* statement);
    void FillGenres(Radio& station);
    void FillPlaylists(Radio& station);
    void FillStreams(Radio& station);
    void getEntities(const std::string& sql, std::vector<RadioPtr>& out);
    // The id in column 0 of the first row, 0 when there is none; a given text is bound as parameter 1.
    int64_t firstID(const std::string& sql, const std::string* text = nullptr);

    void bindStation(sqlite3_stmt** statement, const Radio& station);
    // The child rows under the given local id; returns the row ids of the streams. The in-memory ids are
    // taken only once everything is written (takeChildIDs), with the station's lock held throughout.
    std::vector<int64_t> RefreshChildEntities(const Radio& station, int64_t radioID);
    std::vector<int64_t> writeStreams(const Radio& station, int64_t radioID);
    int64_t InsertStream(const RadioStream& stream);
    void InsertPlaylist(const RadioPlaylist& playlist);
    void InsertGenre(const RadioGenre& link);
    static void takeChildIDs(Radio& station, int64_t radioID, const std::vector<int64_t>& streamIDs);
    static void takeStreamIDs(Radio& station, int64_t radioID, const std::vector<int64_t>& streamIDs);

    sqlite3_stmt* favoriteStatement = nullptr;
    std::map<int64_t, RadioPtr> stations;
};

} // namespace oc
