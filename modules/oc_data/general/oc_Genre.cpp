/*
 * Keeps the genres in one static vector that InitializeGenreList fills and both Get methods read;
 * before the first load they find nothing. The order is that of the language given at load,
 * whereas Name asks for the system language at each call, so a later change of language alters the
 * names but not the order.
 */
#include "oc_data/general/oc_Genre.h"

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/database/oc_Statement.h"
#include "oc_basics/info/oc_SystemInfo.h"

#include <sqlite3.h>

namespace oc
{

std::vector<Genre> Genre::m_allGenres;

std::string Genre::Name() const
{
    return NameFor(SystemInfo::getLanguage());
}

const std::string& Genre::NameFor(const std::string& language) const
{
    return language == "de" ? nameDe : nameEn;
}

void Genre::Fill(Database& database, sqlite3_stmt* statement, int& column)
{
    genreID = sqlite3_column_int64(statement, column++);
    parentGenreID = sqlite3_column_int64(statement, column++);
    nameEn = Database::ColumnText(statement, column++);
    nameDe = Database::ColumnText(statement, column++);
    important = Database::ColumnBool(statement, column++);
}

void Genre::InitializeGenreList(const ReferenceCountedObjectPtr<Database>& database)
{
    InitializeGenreList(database, SystemInfo::getLanguage());
}

void Genre::InitializeGenreList(const ReferenceCountedObjectPtr<Database>& database, const std::string& language)
{
    // The language text itself never enters the SQL: "de" sorts by Name_de and everything else,
    // such as "fr", by Name_en, matching the choice in NameFor.
    const std::string suffix = language == "de" ? "de" : "en";
    std::vector<Genre> genres;
    Statement statement(
        *database, "SELECT GenreID, ParentGenreID, Name_en, Name_de, Important FROM Genre ORDER BY Name_" + suffix);
    while (database->Step(statement.handle()) == SQLITE_ROW)
    {
        int column = 0;
        Genre genre;
        genre.Fill(*database, statement.get(), column);
        genres.push_back(genre);
    }
    statement.finalize();
    // A second load in one process replaces the list rather than doubling it.
    m_allGenres.swap(genres);
}

Genre Genre::Get(int64_t id)
{
    for (const Genre& genre : m_allGenres)
        if (genre.genreID == id)
            return genre;
    // An unknown ID gives a default-constructed Genre rather than an error.
    return Genre();
}

// References to elements end with the next load, whose swap hands the old elements to a local
// vector.
const std::vector<Genre>& Genre::Get()
{
    return m_allGenres;
}

} // namespace oc
