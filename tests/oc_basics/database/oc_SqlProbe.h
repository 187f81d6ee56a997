#pragma once

// Test-side access to SQLite files that does not go through the layer under test.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace oc::test
{

// A raw connection to a database file.
class SqlProbe
{
public:
    explicit SqlProbe(const std::filesystem::path& path)
    {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    ~SqlProbe() { sqlite3_close(db); }
    SqlProbe(const SqlProbe&) = delete;
    SqlProbe& operator=(const SqlProbe&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        {
            std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql.substr(0, 200));
        }
    }

    // Every row as its columns joined with "|"; NULL reads as "NULL".
    std::vector<std::string> rows(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql);
        std::vector<std::string> result;
        while (sqlite3_step(stmt) == SQLITE_ROW)
        {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            {
                if (c > 0)
                    row += "|";
                const auto* text = sqlite3_column_text(stmt, c);
                row += text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
            }
            result.push_back(row);
        }
        sqlite3_finalize(stmt);
        return result;
    }

    std::string row(const std::string& sql)
    {
        const auto all = rows(sql);
        return all.empty() ? "<none>" : all.front();
    }

    // The column names of a table, comma-separated.
    std::string columns(const std::string& table)
    {
        std::string names;
        for (const auto& r : rows("SELECT name FROM pragma_table_info('" + table + "')"))
            names += (names.empty() ? "" : ",") + r;
        return names;
    }

    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
};

// The fixtures folder: found from OC_SOURCE_DIR when set, else by walking up from the test program,
// which is built inside the source tree.
inline std::filesystem::path fixturesFolder()
{
    const std::filesystem::path relative = "tests/oc_basics/database/fixtures";
    if (const char* source = std::getenv("OC_SOURCE_DIR"))
        return std::filesystem::path(source) / relative;
    for (auto dir = std::filesystem::canonical("/proc/self/exe").parent_path(); !dir.empty(); dir = dir.parent_path())
    {
        if (std::filesystem::is_directory(dir / relative))
            return dir / relative;
        if (dir == dir.root_path())
            break;
    }
    throw std::runtime_error("the database fixtures folder was not found");
}

// The text of a fixture file of this folder.
inline std::string fixtureText(const std::string& name)
{
    const auto path = fixturesFolder() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace oc::test
