/*
 * Walks a folder tree depth first, one item per call, using a chain of open directory streams
 * instead of recursion. nextObject reads an entry from the deepest folder, examine fills in its
 * facts and, for a folder, openFolder pushes a new level, so the next call lists that folder's
 * contents before its remaining siblings. An exhausted level is popped and its parent continues
 * where it stopped. The first error empties the chain and stays recorded, which ends the walk for
 * later calls.
 */
#include "foundation/oc_DirectoryEnumerator.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oc::platform
{

// One open folder of the walk; the levels form a chain from the deepest folder up to the root.
struct DirectoryEnumerator::Level
{
    DIR* directory = nullptr;
    std::string path;
    std::unique_ptr<Level> parent;

    ~Level()
    {
        if (directory != nullptr)
            closedir(directory);
    }

    int descriptor() const { return dirfd(directory); }
};

namespace
{
constexpr int64_t blockSize = 512;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
} // namespace

DirectoryEnumerator::DirectoryEnumerator(const std::string& folder, ErrorHandler errorHandler)
    : errorHandler(std::move(errorHandler)), rootPath(folder)
{
    // "/a/b//" becomes "/a/b", while "/" keeps its one character.
    while (rootPath.size() > 1 && rootPath.back() == '/')
        rootPath.pop_back();
}

DirectoryEnumerator::~DirectoryEnumerator()
{
    // Unwind iteratively, so that a deep walk does not recurse through the destructors.
    while (top)
        top = std::move(top->parent);
}

bool DirectoryEnumerator::openFolder(int parentDescriptor, const std::string& name, const std::string& path,
                                     bool followLink)
{
    // With O_NOFOLLOW the open fails if the name has become a link since examine looked at it.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int descriptor = openat(parentDescriptor, name.c_str(), flags);
    if (descriptor < 0)
        return fail(path, errno);
    DIR* directory = fdopendir(descriptor);
    if (directory == nullptr)
    {
        // close may change errno, so it is saved first. After a successful fdopendir the stream
        // owns the descriptor, and closedir closes it.
        int error = errno;
        close(descriptor);
        return fail(path, error);
    }
    auto level = std::make_unique<Level>();
    level->directory = directory;
    level->path = path;
    level->parent = std::move(top);
    top = std::move(level);
    return true;
}

bool DirectoryEnumerator::fail(const std::string& path, int error)
{
    // A nonzero errorNumber marks the walk as ended, so a zero code is stored as EIO.
    errorNumber = error != 0 ? error : EIO;
    while (top)
        top = std::move(top->parent);
    if (errorHandler)
        errorHandler(path, errorNumber);
    return false;
}

bool DirectoryEnumerator::nextObject(EnumeratedItem& item)
{
    if (errorNumber != 0)
        return false;
    if (!started)
    {
        started = true;
        // The folder asked for may itself be a link; nothing below it is followed.
        if (!openFolder(AT_FDCWD, rootPath, rootPath, true))
            return false;
    }
    while (top)
    {
        // readdir returns null both at the end and on failure; clearing errno beforehand tells
        // them apart.
        errno = 0;
        dirent* entry = readdir(top->directory);
        if (entry == nullptr)
        {
            if (errno != 0)
                return fail(top->path, errno);
            top = std::move(top->parent);
            continue;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        return examine(*top, entry->d_name, item);
    }
    return false;
}

bool DirectoryEnumerator::examine(Level& level, const char* name, EnumeratedItem& item)
{
    item = EnumeratedItem();
    item.path.reserve(level.path.size() + 1 + std::strlen(name));
    item.path = level.path;
    if (item.path != "/")
        item.path += '/';
    item.path += name;

    struct stat facts
    {
    };
    if (fstatat(level.descriptor(), name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(item.path, errno);
    item.isRegularFile = S_ISREG(facts.st_mode);
    item.isDirectory = S_ISDIR(facts.st_mode);
    item.isSymbolicLink = S_ISLNK(facts.st_mode);
    if (item.isRegularFile)
    {
        // st_blocks counts 512-byte units: 8 blocks give 4096 bytes, and a sparse file can take
        // less than its length.
        item.allocatedSize = static_cast<int64_t>(facts.st_blocks) * blockSize;
        item.totalAllocatedSize = item.allocatedSize;
    }
    // The folder is listed now and walked into at the next call, as the file manager's enumerator does.
    if (item.isDirectory && !openFolder(level.descriptor(), name, item.path, false))
        return false;
    return true;
}

} // namespace oc::platform
