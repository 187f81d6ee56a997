#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace oc::platform
{

// One item below the enumerated folder, with the facts the enumeration was asked for.
struct EnumeratedItem
{
    std::string path;
    bool isRegularFile = false;
    bool isDirectory = false; // a real folder; a link to a folder is neither
    bool isSymbolicLink = false;
    // Bytes allocated on disk for a regular file, -1 for anything else.
    int64_t totalAllocatedSize = -1;
    int64_t allocatedSize = -1;
};

// Lists everything below a folder, a folder before its contents, hidden items included, without
// following symbolic links below it (the folder itself may be one). The first error is handed to the error handler and
// ends the listing.
class DirectoryEnumerator
{
public:
    // The path that failed and the errno value.
    using ErrorHandler = std::function<void(const std::string& path, int error)>;

    explicit DirectoryEnumerator(const std::string& folder, ErrorHandler errorHandler = {});
    ~DirectoryEnumerator();
    DirectoryEnumerator(const DirectoryEnumerator&) = delete;
    DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

    // The next item; false at the end or once an error has ended the listing.
    bool nextObject(EnumeratedItem& item);

    // The errno value of the error that ended the listing, 0 when there was none.
    int error() const { return errorNumber; }

private:
    struct Level;

    bool openFolder(int parentDescriptor, const std::string& name, const std::string& path, bool followLink);
    bool fail(const std::string& path, int error);
    bool examine(Level& level, const char* name, EnumeratedItem& item);

    ErrorHandler errorHandler;
    std::unique_ptr<Level> top;
    int errorNumber = 0;
    bool started = false;
    std::string rootPath;
};

} // namespace oc::platform
