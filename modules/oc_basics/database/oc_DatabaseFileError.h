#pragma once

#include <stdexcept>
#include <string>

namespace oc
{

// A database file that was refused before anything was written to it: it stays exactly as it was.
class DatabaseFileError : public std::runtime_error
{
public:
    enum class Reason
    {
        // Written by a newer version of the program, whose schema this build does not know.
        newerVersion,
        // Not a readable database of this program (random bytes, cut short, another program's file).
        damaged,
    };

    DatabaseFileError(Reason reason, std::string path, const std::string& detail);

    Reason reason() const noexcept { return why; }
    const std::string& path() const noexcept { return file; }

private:
    Reason why;
    std::string file;
};

} // namespace oc
