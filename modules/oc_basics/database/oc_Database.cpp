/*
 * Wraps one SQLite connection: opening and checking the file, running schema and upgrade scripts,
 * stepping statements and keeping typed key/value rows in the Property table. OpenForUseImpl leads
 * the way: a missing file gets the schema script, an existing one must first pass the damage and
 * version checks, and both then go through Upgrade. The property methods are built on Prepare, the
 * Bind methods, Step or StepNonQuery, and Finalize, in that order. SQLite failures in these calls
 * meet in failStatement, which releases the statement before it throws. The connection member is
 * shared state: it is null while closed, and statements need it open.
 */
#include "oc_basics/database/oc_Database.h"

#include "oc_basics/database/oc_DatabaseFileError.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

namespace
{
// A write is tried this many times while the file stays busy; with the connection's busy
// time-out this bounds how long a writer waits.
constexpr int kWriteAttempts = 11;
// A reader gives up after as many busy answers; it must not hang for ever.
constexpr int kReadAttempts = 11;
// SQLite waits up to this long inside one step before it answers busy, so 11 attempts of 20
// seconds can hold a caller for about 220 seconds.
constexpr int kBusyTimeoutMs = 20000;

// Declared apart from its definition to carry the attribute, which makes the compiler check the
// arguments against the pattern.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // The measured length leaves out the closing NUL. The writing pass is given size() + 1 because
    // it puts that NUL on the string's own terminator.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    return text;
}

// Follows symbolic links. A path that cannot be examined for another reason, such as a directory
// without search permission, also counts as missing.
bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// For "  a b \n" first is 2 and last is 4, so three characters from index 2 remain: "a b". Text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Breaks are dropped, not replaced by a blank: "INT\nNOT NULL" becomes "INTNOT NULL". Script lines
// therefore need a blank at the break wherever two words meet.
std::string withoutLineBreaks(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            result.push_back(c);
    return result;
}

// The statement of one script part: trimmed, line breaks removed; empty when there is none.
std::string scriptStatement(const std::string& part)
{
    // Trimming first lets the comment test see the first real characters. With the line breaks
    // gone, a leading "--" would turn the whole statement into a comment, so it is refused.
    const std::string text = trimmed(part);
    if (text.rfind("--", 0) == 0)
        throw std::runtime_error("Comments are not allowed in sql scripts");
    return trimmed(withoutLineBreaks(text));
}
// The databases hold the user's library and history: readable by the user alone, a new file as well as one
// an earlier version left readable by others, and the journals beside it.
void restrictToOwner(const std::string& path)
{
    // Names such as ":memory:" and the empty name stand for databases without a lasting file of
    // their own, so there are no modes to set.
    if (path.empty() || path.front() == ':')
        return;
    // O_EXCL makes this succeed only for a missing file, which so has owner-only modes from its
    // first moment. For an existing file the call fails and the loop below adjusts the modes.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    // The empty suffix is the database itself. Side files that do not exist fail the stat and are
    // passed over.
    for (const char* suffix : { "", "-journal", "-wal", "-shm" })
    {
        // A file with mode 0644 differs from 0600 and is changed; one already at 0600 is not
        // touched. A failed change is only logged, and opening goes on.
        const std::string file = path + suffix;
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 07777) != (S_IRUSR | S_IWUSR)
            && ::chmod(file.c_str(), S_IRUSR | S_IWUSR) != 0)
            CTracer::Instance()->Write(CTracer::WARNING, "Making %s readable by its owner alone failed: %s",
                                       file.c_str(), std::strerror(errno));
    }
}
} // namespace

// The column order is a contract with the GetProperty overloads, which read IntValue as column 1,
// StringValue as 2 and DoubleValue as 3.
const char* const Database::m_getPrefix = "SELECT KeyName, IntValue, StringValue, DoubleValue FROM Property ";

Database::~Database()
{
    CloseImpl();
}

void Database::InitImpl(const std::string& path)
{
    // Must be asked before OpenImpl, which creates a missing file; afterwards each file would look
    // like an existing one and the schema script would not run.
    const bool existed = fileExists(path);
    OpenImpl(path);
    if (existed)
        return;
    try
    {
        InitInternal(getDatabaseSQL());
    }
    catch (...)
    {
        // A half-made new file would be taken as complete at the next start.
        CloseImpl();
        // Reached only when the file was missing at the start, so no earlier data is deleted.
        std::remove(path.c_str());
        throw;
    }
}

void Database::OpenForUseImpl(const std::string& path, int targetVersion)
{
    if (!fileExists(path))
    {
        // A new file goes through Upgrade as well, since its schema script may store a version
        // below targetVersion. If it stores none, the upgrade scripts run from version 1.
        InitImpl(path);
        Upgrade(targetVersion);
        return;
    }
    // Leaves the connection open on success, ready for Upgrade.
    openRefusingUnusable(path, targetVersion, false);
    Upgrade(targetVersion);
}

void Database::CheckImpl(const std::string& path, int targetVersion)
{
    if (!fileExists(path))
        throw DatabaseFileError(DatabaseFileError::Reason::damaged, path, "there is no such file");
    // Opened read-only, so neither the modes nor the contents change while the same tests run as
    // before real use.
    openRefusingUnusable(path, targetVersion, true);
    CloseImpl();
}

// Nothing is written until the file has shown that it is ours and not newer than this build.
void Database::openRefusingUnusable(const std::string& path, int targetVersion, bool readOnly)
{
    try
    {
        if (readOnly)
            openReadOnly(path);
        else
            OpenImpl(path);
    }
    catch (const OrvaException& error)
    {
        // openConnection has just set openFailure. Only the two codes that speak of the file's
        // contents turn into a damage report; others, such as a denied access, pass on unchanged.
        if (openFailure != SQLITE_CORRUPT && openFailure != SQLITE_NOTADB)
            throw;
        throw DatabaseFileError(DatabaseFileError::Reason::damaged, path, error.what());
    }
    // Comes before the version test because DBVersion reads the Property table, which a damaged or
    // foreign file may not have.
    refuseDamaged(path);
    const long long stored = DBVersion();
    if (stored > targetVersion)
    {
        // The connection is closed before the throw, so a refused file does not stay open in this
        // object.
        CloseImpl();
        throw DatabaseFileError(DatabaseFileError::Reason::newerVersion, path,
                                "version " + std::to_string(stored) + ", this version knows up to "
                                    + std::to_string(targetVersion));
    }
}

// SQLite reads little of a file while opening it, so foreign contents often show only at the first
// query. This runs that query and sorts the outcome: "ok" returns, any other finding closes the
// connection and throws DatabaseFileError.
void Database::refuseDamaged(const std::string& path)
{
    std::string finding;
    try
    {
        sqlite3_stmt* stmt = nullptr;
        // The argument 1 stops the check at its first finding, which is enough to refuse the file.
        // An intact file answers with the single row "ok".
        Prepare("PRAGMA quick_check(1)", &stmt);
        if (Step(&stmt) == SQLITE_ROW)
            finding = ColumnText(stmt, 0);
        Finalize(&stmt);
        // An intact database without a Property table is refused too. That includes an existing
        // file of zero bytes, which SQLite takes as a valid empty database.
        if (finding == "ok"
            && ExecGetInt("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='Property'") == 0)
            finding = "no Property table";
    }
    catch (const OrvaException& error)
    {
        // A busy or unreadable file is not damaged; only SQLite's own verdict counts.
        const int code = connection != nullptr ? sqlite3_errcode(connection) : SQLITE_ERROR;
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
            throw;
        finding = error.what();
    }
    if (finding == "ok")
        return;
    CloseImpl();
    throw DatabaseFileError(DatabaseFileError::Reason::damaged, path, finding);
}

void Database::OpenImpl(const std::string& path)
{
    // An object can be opened again with another path; the earlier connection is released first.
    CloseImpl();
    // Has to come before the connection opens, because SQLite itself would create a missing file
    // with the process's default modes.
    restrictToOwner(path);
    openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// Neither its modes nor its contents change: a file only looked at.
void Database::openReadOnly(const std::string& path)
{
    CloseImpl();
    openConnection(path, SQLITE_OPEN_READONLY);
}

void Database::openConnection(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    // Serialized mode: one connection is shared by several threads.
    const int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails. Its message is copied first,
        // because closing the handle ends the message's life; a null handle means only the code is
        // left to explain the failure.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        // Kept for openRefusingUnusable, which cannot get the code from the exception.
        openFailure = code;
        OC_THROW("sqlite3_open for %s failed with error code %d: %s", path.c_str(), code, message.c_str());
    }
    connection = db;
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
}

void Database::CloseImpl()
{
    if (connection != nullptr)
    {
        // The v2 form accepts statements that are still unfinalized: SQLite then puts off the real
        // close until the last of them is finalized.
        sqlite3_close_v2(connection);
        connection = nullptr;
    }
}

void Database::InitInternal(const std::string& script)
{
    // For "A;B" the parts are 0 to 1 and 2 to 3, then start becomes 4 and passes the size of 3. A
    // closing ";" only adds an empty part, which is skipped. The split knows no SQL quoting, so a
    // ";" inside a literal or a trigger body also ends a statement.
    size_t start = 0;
    while (start <= script.size())
    {
        size_t end = script.find(';', start);
        if (end == std::string::npos)
            end = script.size();
        const std::string statement = scriptStatement(script.substr(start, end - start));
        if (!statement.empty())
            ExecNonQuery(statement);
        start = end + 1;
    }
}

void Database::Upgrade(int targetVersion)
{
    // With a stored version of 3 and a target of 5, the scripts for 4 and 5 run in turn. A stored
    // version at or above the target runs nothing.
    const long long stored = DBVersion();
    for (long long version = stored + 1; version <= targetVersion; ++version)
    {
        const std::string script = getUpgradeSQL(version);
        // A version without a script is passed over and not stored, so the file's number stays at
        // the last version that had one.
        if (script.empty())
            continue;
        // The script and its version update commit together: a failure leaves the file at the
        // last completed version with all its data.
        BeginTransaction();
        try
        {
            InitInternal(script);
            // The scripts only update an existing version row; a file without one would run
            // every script again at the next start.
            Store("DBVersion", version);
            CommitTransaction();
        }
        catch (...)
        {
            // After some errors, such as a full disk, SQLite may already have rolled back by
            // itself. A second rollback would then fail and its exception would replace the real
            // cause.
            if (!sqlite3_get_autocommit(connection))
                RollbackTransaction();
            throw;
        }
    }
}

// The table is looked up first because preparing a query on a missing table fails. A table without
// the row leaves version at 0.
long long Database::DBVersion()
{
    // A file without a Property table (an empty file) has no version yet.
    if (ExecGetInt("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='Property'") == 0)
        return 0;
    long long version = 0;
    GetProperty("DBVersion", version);
    return version;
}

// The common way out for failed SQLite calls. It clears the caller's handle as well as finalizing
// the statement, so a later Finalize on that handle does nothing. A null stmt means there is
// nothing left to release.
void Database::failStatement(sqlite3_stmt** stmt, const char* fmt, int code)
{
    // Copy the message before the statement goes: finalizing may change it.
    const std::string message = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(code);
    if (stmt != nullptr && *stmt != nullptr)
    {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    // fmt is one of this file's own message patterns with %d and %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::string text = format(fmt, code, message.c_str());
#pragma GCC diagnostic pop
    OC_THROW("%s", text.c_str());
}

void Database::Prepare(const std::string& sql, sqlite3_stmt** stmt)
{
    const int code = sqlite3_prepare_v2(connection, sql.c_str(), -1, stmt, nullptr);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_prepare_v2 failed with error code %d: %s", code);
}

// Returns SQLITE_ROW or SQLITE_DONE; any other final code throws. The first call counts as an
// attempt, so the loop adds at most ten more.
int Database::Step(sqlite3_stmt** stmt)
{
    int code = sqlite3_step(*stmt);
    for (int attempt = 1; code == SQLITE_BUSY && attempt < kReadAttempts; ++attempt)
        code = sqlite3_step(*stmt);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        failStatement(stmt, "sqlite3_step failed with error code %d: %s", code);
    return code;
}

// Only SQLITE_DONE passes, so a statement that yields a row, such as a SELECT, is an error here
// and belongs to Step.
void Database::StepNonQuery(sqlite3_stmt** stmt)
{
    int code = sqlite3_step(*stmt);
    for (int attempt = 1; code == SQLITE_BUSY && attempt < kWriteAttempts; ++attempt)
        code = sqlite3_step(*stmt);
    // Still busy is a failure too: the statement has had no effect.
    if (code != SQLITE_DONE)
        failStatement(stmt, "sqlite3_step failed with error code %d: %s", code);
}

void Database::ExecNonQuery(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare(sql, &stmt);
    StepNonQuery(&stmt);
    Finalize(&stmt);
}

// The reset makes the statement ready for another run. Its bindings survive, so a caller in a loop
// rebinds only what changes and calls Finalize at the end.
void Database::ExecNonQuery(sqlite3_stmt** stmt)
{
    StepNonQuery(stmt);
    sqlite3_reset(*stmt);
}

// The statement is not reset here; the caller does that before binding it again. The returned id
// is the connection's latest insert, not one kept by the statement.
int64_t Database::ExecInsert(sqlite3_stmt** stmt)
{
    StepNonQuery(stmt);
    return sqlite3_last_insert_rowid(connection);
}

// Meant for queries with one number: the first column of the first row counts. No row and a NULL
// both give 0, so the two cannot be told apart from a real 0.
int Database::ExecGetInt(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare(sql, &stmt);
    const int value = Step(&stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    Finalize(&stmt);
    return value;
}

// SQLite repeats the error of the statement's last step here, so a nonzero result need not mean
// that the reset failed.
int Database::Reset(sqlite3_stmt** stmt)
{
    return sqlite3_reset(*stmt);
}

// Accepts a null handle, and clears the handle it finalizes, so calling it twice is harmless.
void Database::Finalize(sqlite3_stmt** stmt)
{
    if (stmt == nullptr || *stmt == nullptr)
        return;
    // sqlite3_finalize repeats the statement's last error; only a failure of its own counts.
    const int lastCode = sqlite3_reset(*stmt);
    const int code = sqlite3_finalize(*stmt);
    *stmt = nullptr;
    // The statement is already gone, so failStatement gets no handle to release.
    if (code != SQLITE_OK && code != lastCode)
        failStatement(nullptr, "sqlite3_finalize failed with error code %d: %s", code);
}

void Database::BeginTransaction()
{
    ExecNonQuery("BEGIN TRANSACTION");
}

void Database::CommitTransaction()
{
    ExecNonQuery("COMMIT TRANSACTION");
}

void Database::RollbackTransaction()
{
    ExecNonQuery("ROLLBACK TRANSACTION");
}

// An unknown name gives index 0. Since parameters count from 1, the bind that follows fails with
// SQLITE_RANGE and throws, so a misspelt name does not go unnoticed.
int Database::parameterIndex(sqlite3_stmt** stmt, const char* name)
{
    return sqlite3_bind_parameter_index(*stmt, name);
}

void Database::BindInt(sqlite3_stmt** stmt, int index, int value)
{
    const int code = sqlite3_bind_int(*stmt, index, value);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_int failed with error code  %d: %s", code);
}

void Database::BindInt(sqlite3_stmt** stmt, const char* name, int value)
{
    BindInt(stmt, parameterIndex(stmt, name), value);
}

void Database::BindInt64(sqlite3_stmt** stmt, int index, int64_t value)
{
    const int code = sqlite3_bind_int64(*stmt, index, value);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_int64 failed with error code  %d: %s", code);
}

void Database::BindInt64(sqlite3_stmt** stmt, const char* name, int64_t value)
{
    BindInt64(stmt, parameterIndex(stmt, name), value);
}

void Database::BindDouble(sqlite3_stmt** stmt, int index, double value)
{
    const int code = sqlite3_bind_double(*stmt, index, value);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_double failed with error code  %d: %s", code);
}

void Database::BindDouble(sqlite3_stmt** stmt, const char* name, double value)
{
    BindDouble(stmt, parameterIndex(stmt, name), value);
}

// SQLite has no boolean type; 1 and 0 are stored and ColumnBool turns them back.
void Database::BindBool(sqlite3_stmt** stmt, int index, bool value)
{
    BindInt(stmt, index, value ? 1 : 0);
}

void Database::BindBool(sqlite3_stmt** stmt, const char* name, bool value)
{
    BindBool(stmt, parameterIndex(stmt, name), value);
}

void Database::BindText(sqlite3_stmt** stmt, int index, const std::string& value)
{
    // The length -1 makes SQLite measure up to the first NUL, so the bound text ends there.
    const int code = sqlite3_bind_text(*stmt, index, value.c_str(), -1, SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_text failed with error code  %d: %s", code);
}

void Database::BindText(sqlite3_stmt** stmt, const char* name, const std::string& value)
{
    BindText(stmt, parameterIndex(stmt, name), value);
}

void Database::BindBlob(sqlite3_stmt** stmt, int index, const std::vector<uint8_t>& value)
{
    const int code =
        value.empty() ? sqlite3_bind_null(*stmt, index)
                      : sqlite3_bind_blob(*stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_blob / sqlite3_bind_null failed with error code  %d: %s", code);
}

void Database::BindBlob(sqlite3_stmt** stmt, const char* name, const std::vector<uint8_t>& value)
{
    BindBlob(stmt, parameterIndex(stmt, name), value);
}

void Database::BindDateTime(sqlite3_stmt** stmt, int index, const Time& value)
{
    BindInt64(stmt, index, ToEpoch(value));
}

void Database::BindDateTime(sqlite3_stmt** stmt, const char* name, const Time& value)
{
    BindDateTime(stmt, parameterIndex(stmt, name), value);
}

void Database::BindDateTimeOrNull(sqlite3_stmt** stmt, int index, const Time& value)
{
    // The test is on whole seconds: 999 milliseconds becomes 0 and binds NULL, 1000 becomes 1 and
    // is stored.
    if (ToEpoch(value) != 0)
    {
        BindDateTime(stmt, index, value);
        return;
    }
    const int code = sqlite3_bind_null(*stmt, index);
    if (code != SQLITE_OK)
        failStatement(stmt, "sqlite3_bind_null failed with error code  %d: %s", code);
}

std::string Database::ColumnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr)
        return {};
    // The length is asked after the text, since fetching the text may convert the value and change
    // its size. Taking the length keeps NUL bytes inside the text, and a NULL column gives an
    // empty string.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

void Database::ColumnBlob(sqlite3_stmt* stmt, int column, std::vector<uint8_t>& value)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
    const int length = sqlite3_column_bytes(stmt, column);
    value.assign(bytes, bytes + length);
}

bool Database::ColumnBool(sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_int64(stmt, column) > 0;
}

Time Database::ColumnTime(sqlite3_stmt* stmt, int column)
{
    // Column values are seconds while Time counts milliseconds. A time of 1999 ms is stored as 1
    // and comes back as 1000 ms, so fractions are lost.
    return Time(sqlite3_column_int64(stmt, column) * 1000);
}

int64_t Database::ToEpoch(const Time& time)
{
    // Times before 1970 move toward zero too: -1500 ms gives -1, not -2.
    return time.toMilliseconds() / 1000; // C++ division truncates toward zero
}

Time Database::FromEpochTime(long seconds)
{
    return Time(static_cast<int64_t>(seconds) * 1000);
}

Time Database::EpochTime()
{
    return Time(0);
}

// Leaves the statement open for the caller to read the row and finalize it; after false it is open
// as well.
bool Database::GetByKey(sqlite3_stmt** stmt, const std::string& key)
{
    Prepare(std::string(m_getPrefix) + "WHERE KeyName = ?", stmt);
    BindText(stmt, 1, key);
    return Step(stmt) == SQLITE_ROW;
}

// Spares the GetProperty overloads the cleanup: on false the statement is already finalized, on
// true it stands on the row and the caller must finalize it.
bool Database::stepProperty(const std::string& key, sqlite3_stmt** stmt)
{
    if (GetByKey(stmt, key))
        return true;
    Finalize(stmt);
    return false;
}

// The type of the output picks the overload and so the column. Reading a key with another type
// than it was stored with still returns true, but gives that column's filler, such as 0 for a
// stored text.
bool Database::GetProperty(const std::string& key, int& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (!stepProperty(key, &stmt))
        return false;
    value = sqlite3_column_int(stmt, 1);
    Finalize(&stmt);
    return true;
}

bool Database::GetProperty(const std::string& key, long long& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (!stepProperty(key, &stmt))
        return false;
    value = sqlite3_column_int64(stmt, 1);
    Finalize(&stmt);
    return true;
}

bool Database::GetProperty(const std::string& key, bool& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (!stepProperty(key, &stmt))
        return false;
    value = sqlite3_column_int64(stmt, 1) > 0;
    Finalize(&stmt);
    return true;
}

bool Database::GetProperty(const std::string& key, std::string& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (!stepProperty(key, &stmt))
        return false;
    value = ColumnText(stmt, 2);
    Finalize(&stmt);
    return true;
}

bool Database::GetProperty(const std::string& key, double& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (!stepProperty(key, &stmt))
        return false;
    value = sqlite3_column_double(stmt, 3);
    Finalize(&stmt);
    return true;
}

// Goes through a double, as SQLite has no float column, so the output stays untouched when the key
// is missing.
bool Database::GetProperty(const std::string& key, float& value)
{
    double stored = 0.0;
    if (!GetProperty(key, stored))
        return false;
    value = static_cast<float>(stored);
    return true;
}

bool Database::Exists(const std::string& key)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare("SELECT COUNT(*) FROM Property WHERE KeyName=?", &stmt);
    BindText(&stmt, 1, key);
    const bool found = Step(&stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) > 0;
    Finalize(&stmt);
    return found;
}

// Exists decides between the two because an UPDATE without a matching row changes nothing and
// reports no error. These are separate statements, made atomic only by a transaction around them,
// as in Upgrade.
void Database::Store(const std::string& key, long long value)
{
    if (Exists(key))
        Update(key, value, std::string(), 0.0);
    else
        Insert(key, value, std::string(), 0.0);
}

void Database::Store(const std::string& key, bool value)
{
    Store(key, static_cast<long long>(value ? 1 : 0));
}

void Database::Store(const std::string& key, const std::string& value)
{
    if (Exists(key))
        Update(key, 0, value, 0.0);
    else
        Insert(key, 0, value, 0.0);
}

void Database::Store(const std::string& key, double value)
{
    if (Exists(key))
        Update(key, 0, std::string(), value);
    else
        Insert(key, 0, std::string(), value);
}

// Sets all three value columns, so a key that changes its type keeps nothing of its former value.
// The key is parameter 4 here but parameter 1 in Insert.
void Database::Update(const std::string& key, long long intValue, const std::string& stringValue, double doubleValue)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare("UPDATE Property SET IntValue = ?, StringValue = ?, DoubleValue = ? WHERE KeyName = ?", &stmt);
    BindInt64(&stmt, 1, intValue);
    BindText(&stmt, 2, stringValue);
    BindDouble(&stmt, 3, doubleValue);
    BindText(&stmt, 4, key);
    StepNonQuery(&stmt);
    Finalize(&stmt);
}

void Database::Insert(const std::string& key, long long intValue, const std::string& stringValue, double doubleValue)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare("INSERT INTO Property (KeyName, IntValue, StringValue, DoubleValue) VALUES (?, ?, ?, ?)", &stmt);
    BindText(&stmt, 1, key);
    BindInt64(&stmt, 2, intValue);
    BindText(&stmt, 3, stringValue);
    BindDouble(&stmt, 4, doubleValue);
    StepNonQuery(&stmt);
    Finalize(&stmt);
}

// A key that does not exist is no error; the statement finishes without removing a row.
void Database::Delete(const std::string& key)
{
    sqlite3_stmt* stmt = nullptr;
    Prepare("DELETE FROM Property WHERE KeyName = ?", &stmt);
    BindText(&stmt, 1, key);
    StepNonQuery(&stmt);
    Finalize(&stmt);
}

void Database::Clear()
{
    // The schema version is not a setting: without it the next start would re-run every upgrade.
    ExecNonQuery("DELETE FROM Property WHERE KeyName <> 'DBVersion'");
}

} // namespace oc
