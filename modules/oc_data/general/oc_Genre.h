#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class Database;

// One entry of the directory's fixed two-level genre list. The whole list is loaded once from the
// Genre table and is only read afterwards.
class Genre
{
public:
    Genre() = default;

    int64_t GenreID() const { return genreID; }
    void GenreID(int64_t id) { genreID = id; }
    // 0 for a top-level genre.
    int64_t ParentGenreID() const { return parentGenreID; }
    void ParentGenreID(int64_t id) { parentGenreID = id; }
    const std::string& Name_en() const { return nameEn; }
    void Name_en(const std::string& text) { nameEn = text; }
    const std::string& Name_de() const { return nameDe; }
    void Name_de(const std::string& text) { nameDe = text; }
    bool Important() const { return important; }
    void Important(bool flag) { important = flag; }

    // The name in the user's language.
    std::string Name() const;
    // The German name for "de", the English one for any other language.
    const std::string& NameFor(const std::string& language) const;

    // Five columns from column on: GenreID, ParentGenreID, Name_en, Name_de, Important; column ends past them.
    void Fill(Database& database, sqlite3_stmt* statement, int& column);

    // Replaces the list with the table's rows, sorted by the name in the user's language.
    static void InitializeGenreList(const ReferenceCountedObjectPtr<Database>& database);
    static void InitializeGenreList(const ReferenceCountedObjectPtr<Database>& database, const std::string& language);
    // A copy of the listed genre with the id, or a default genre.
    static Genre Get(int64_t id);
    static const std::vector<Genre>& Get();

private:
    int64_t genreID = 0;
    int64_t parentGenreID = 0;
    std::string nameEn;
    std::string nameDe;
    bool important = false;

    static std::vector<Genre> m_allGenres;
};

} // namespace oc
