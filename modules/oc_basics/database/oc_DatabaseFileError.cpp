/*
 * Builds the message that tells the user which database was refused and why.
 */
#include "oc_basics/database/oc_DatabaseFileError.h"

#include <utility>

namespace oc
{

namespace
{
std::string describe(DatabaseFileError::Reason reason, const std::string& path, const std::string& detail)
{
    const char* what = reason == DatabaseFileError::Reason::newerVersion ? "comes from a newer version" : "is damaged";
    return "The database " + path + " " + what + " (" + detail + "); it was left as it is";
}
} // namespace

// The base class is initialized first, so describe still reads the full path before it is moved
// into file.
DatabaseFileError::DatabaseFileError(Reason reason, std::string path, const std::string& detail)
    : std::runtime_error(describe(reason, path, detail)), why(reason), file(std::move(path))
{
}

} // namespace oc
