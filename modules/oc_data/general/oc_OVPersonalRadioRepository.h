#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_OVPersonalRadio.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class RadioRepository;

// Reads and writes personal radios and their feed rows and keeps one object per stored personal radio. The
// feeds are resolved through the station repository, so that each is the station object the rest of the
// program shares. Runs on the library thread only; no lock of its own.
class OVPersonalRadioRepository : public Repository
{
public:
    using PersonalRadioPtr = ReferenceCountedObjectPtr<OVPersonalRadio>;

    OVPersonalRadioRepository() = default;
    explicit OVPersonalRadioRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}

    // Must be given before anything is loaded; not owned.
    void setRadioRepository(RadioRepository* repository) { radioRepository = repository; }

    PersonalRadioPtr getPersonalRadioByID(int64_t id);
    PersonalRadioPtr getByServerID(int64_t serverID);
    void getAll(std::vector<PersonalRadioPtr>& out);
    void getFavorites(std::vector<PersonalRadioPtr>& out);
    // Those played at least once, newest first.
    void getRecents(std::vector<PersonalRadioPtr>& out);
    void getRecordingTrackSources(std::vector<PersonalRadioPtr>& out);
    // Every personal radio held, by ascending id.
    void getCached(std::vector<PersonalRadioPtr>& out) const;
    // Adds the stored feeds in row order; a feed whose station is gone is skipped.
    void fillSources(OVPersonalRadio& personalRadio);

    // Writes no feed rows.
    void insert(const PersonalRadioPtr& personalRadio);
    // Feed rows stay as they are.
    void update(const PersonalRadioPtr& personalRadio);
    // Its row and feed rows together; the member stations stay.
    void deletePersonalRadio(const PersonalRadioPtr& personalRadio);
    // Only the feed rows; the caller changes the in-memory feeds in the same step.
    void addFeed(const PersonalRadioPtr& personalRadio, const ReferenceCountedObjectPtr<Radio>& station);
    void removeFeed(const PersonalRadioPtr& personalRadio, const ReferenceCountedObjectPtr<Radio>& station);

    static const char* const m_getPersonalRadioPrefix;

private:
    void getEntities(const std::string& sql, std::vector<PersonalRadioPtr>& out);
    PersonalRadioPtr adoptRow(sqlite3_stmt* statement);
    void bindPersonalRadio(sqlite3_stmt** statement, const OVPersonalRadio& personalRadio);
    void runFeedStatement(const char* sql, const PersonalRadioPtr& personalRadio,
                          const ReferenceCountedObjectPtr<Radio>& station);

    RadioRepository* radioRepository = nullptr;
    std::map<int64_t, PersonalRadioPtr> personalRadios;
};

} // namespace oc
