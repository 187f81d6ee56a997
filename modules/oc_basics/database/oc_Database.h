#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace oc
{

// One SQLite connection with its own schema script, its upgrade scripts and its typed
// key/value rows in the Property table. Every SQLite failure becomes an OrvaException.
//
// Statements are passed as sqlite3_stmt** so that a failing operation can finalize the
// statement and clear the caller's handle before it throws; start with a null handle and
// always end with Finalize.
class Database : public ReferenceCountedObject
{
public:
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The whole schema script of a new file.
    virtual std::string getDatabaseSQL() = 0;
    // The script that brings a file of version - 1 to version, or an empty text.
    virtual std::string getUpgradeSQL(long long version) = 0;

    // Opens the file and, when it did not exist, runs the schema script. Does not upgrade.
    void InitImpl(const std::string& path);
    // As InitImpl, then Upgrade. An existing file that is not an intact database of this kind, or that a
    // newer version wrote (stored version above targetVersion), is refused with DatabaseFileError before
    // anything is written to it.
    void OpenForUseImpl(const std::string& path, int targetVersion);
    // Refuses the existing file as OpenForUseImpl would (a missing one as damaged), having opened it read-only;
    // the file and its modes stay as they were and the connection is closed again.
    void CheckImpl(const std::string& path, int targetVersion);
    void OpenImpl(const std::string& path);
    void CloseImpl();
    bool IsOpen() const { return connection != nullptr; }

    // Runs a script statement by statement (split at ";"; comments are refused).
    void InitInternal(const std::string& script);
    // Brings the file up to targetVersion, one script at a time, each in its own transaction
    // together with its version update. A newer file is left as it is.
    void Upgrade(int targetVersion);
    // The stored schema version; 0 when there is none.
    long long DBVersion();

    // Statements.
    void Prepare(const std::string& sql, sqlite3_stmt** stmt);
    int Step(sqlite3_stmt** stmt);
    void StepNonQuery(sqlite3_stmt** stmt);
    void ExecNonQuery(const std::string& sql);
    void ExecNonQuery(sqlite3_stmt** stmt);
    int64_t ExecInsert(sqlite3_stmt** stmt);
    int ExecGetInt(const std::string& sql);
    int Reset(sqlite3_stmt** stmt);
    void Finalize(sqlite3_stmt** stmt);

    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();

    // Binding by 1-based index or by parameter name (":name", "@name", "$name").
    void BindInt(sqlite3_stmt** stmt, int index, int value);
    void BindInt(sqlite3_stmt** stmt, const char* name, int value);
    void BindInt64(sqlite3_stmt** stmt, int index, int64_t value);
    void BindInt64(sqlite3_stmt** stmt, const char* name, int64_t value);
    void BindDouble(sqlite3_stmt** stmt, int index, double value);
    void BindDouble(sqlite3_stmt** stmt, const char* name, double value);
    void BindBool(sqlite3_stmt** stmt, int index, bool value);
    void BindBool(sqlite3_stmt** stmt, const char* name, bool value);
    // SQLite keeps its own copy of the text, so the caller's text may go right away.
    void BindText(sqlite3_stmt** stmt, int index, const std::string& value);
    void BindText(sqlite3_stmt** stmt, const char* name, const std::string& value);
    // An empty vector binds NULL.
    void BindBlob(sqlite3_stmt** stmt, int index, const std::vector<uint8_t>& value);
    void BindBlob(sqlite3_stmt** stmt, const char* name, const std::vector<uint8_t>& value);
    // A time binds as whole seconds since 1970.
    void BindDateTime(sqlite3_stmt** stmt, int index, const Time& value);
    void BindDateTime(sqlite3_stmt** stmt, const char* name, const Time& value);
    // As BindDateTime, but a time within the first second of 1970 (a time never set) binds NULL.
    void BindDateTimeOrNull(sqlite3_stmt** stmt, int index, const Time& value);

    // Reading a row; columns count from 0.
    static std::string ColumnText(sqlite3_stmt* stmt, int column);
    // A NULL column leaves the vector as it was.
    static void ColumnBlob(sqlite3_stmt* stmt, int column, std::vector<uint8_t>& value);
    static bool ColumnBool(sqlite3_stmt* stmt, int column);
    static Time ColumnTime(sqlite3_stmt* stmt, int column);

    static int64_t ToEpoch(const Time& time);
    static Time FromEpochTime(long seconds);
    static Time EpochTime();

    // Property rows. A missing row answers false and leaves the output untouched.
    bool GetByKey(sqlite3_stmt** stmt, const std::string& key);
    bool GetProperty(const std::string& key, int& value);
    bool GetProperty(const std::string& key, long long& value);
    bool GetProperty(const std::string& key, bool& value);
    bool GetProperty(const std::string& key, std::string& value);
    bool GetProperty(const std::string& key, double& value);
    bool GetProperty(const std::string& key, float& value);
    bool Exists(const std::string& key);
    // Each kind goes into its own column; the other two get 0, the empty text and 0.0.
    void Store(const std::string& key, long long value);
    void Store(const std::string& key, int value) { Store(key, static_cast<long long>(value)); }
    void Store(const std::string& key, bool value);
    void Store(const std::string& key, const std::string& value);
    // Without this a string literal would be stored as the bool true.
    void Store(const std::string& key, const char* value) { Store(key, std::string(value)); }
    void Store(const std::string& key, double value);
    void Update(const std::string& key, long long intValue, const std::string& stringValue, double doubleValue);
    void Insert(const std::string& key, long long intValue, const std::string& stringValue, double doubleValue);
    void Delete(const std::string& key);
    // Removes every property row except the schema version.
    void Clear();

    sqlite3* handle() const { return connection; }

    static const char* const m_getPrefix;

protected:
    Database() = default;

private:
    // Throws DatabaseFileError when the open file is not an intact database with a Property table.
    void refuseDamaged(const std::string& path);
    void openRefusingUnusable(const std::string& path, int targetVersion, bool readOnly);
    void openReadOnly(const std::string& path);
    void openConnection(const std::string& path, int flags);
    [[noreturn]] void failStatement(sqlite3_stmt** stmt, const char* format, int code);
    int parameterIndex(sqlite3_stmt** stmt, const char* name);
    bool stepProperty(const std::string& key, sqlite3_stmt** stmt);

    sqlite3* connection = nullptr;
    // SQLite's code of the last failed OpenImpl; some damage shows already there.
    int openFailure = 0;
};

} // namespace oc
