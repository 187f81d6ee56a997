/*
 * Carries out path handling and file-system work on Linux through POSIX calls and std::filesystem.
 * Text given to a constructor or assignment is first made absolute, and the text operations then
 * work on that stored string alone. Queries and changes ask the disk afresh on each call, so
 * nothing about a file is cached. Names built from a folder pass through one check that refuses
 * absolute names and dot segments and answers with an empty path, which the queries treat as a
 * file that does not exist. Moves fall back to a copy when a rename would cross file systems, and
 * copies of single files go through a temporary file.
 */
#include "oc_basics/files/oc_File.h"

#include "oc_basics/containers/oc_Random.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileHelpers.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "workspace/oc_Workspace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace oc
{

const File File::nonexistent;
const std::string File::separatorString = "/";

namespace
{
// Accepts "~" and "~/x" but not "~name", which parseAbsolutePath keeps as it stands.
bool startsWithTildePath(const std::string& text)
{
    return !text.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/');
}

std::string withoutTrailingSeparators(std::string path)
{
    // The size test keeps the root: "/a//" becomes "/a", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "." and ".." segments resolved, repeated separators folded, no trailing separator: text only.
std::string lexicallyNormal(const std::string& path)
{
    // lexically_normal can leave a separator at the end ("/a/b/.." gives "/a/"), which would spoil
    // the prefix comparison in isAChildOf, so it is cut off afterwards.
    return withoutTrailingSeparators(std::filesystem::path(path).lexically_normal().string());
}

bool isDotSegment(const std::string& segment)
{
    return segment == "." || segment == "..";
}

// A child name may name a file below the folder only: no absolute names and no "." or ".." segments.
bool isSafeRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || startsWithTildePath(name))
        return false;
    size_t start = 0;
    // Walks the name segment by segment, so "a/../b" is refused while "a..b" passes. Without a
    // further slash, end is the size of the name, and start then moves one past it, which ends the
    // loop.
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        if (isDotSegment(name.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

Time timeOfSeconds(time_t seconds)
{
    // Time counts in milliseconds, so times read from the disk come out as whole seconds.
    return Time(static_cast<int64_t>(seconds) * 1000);
}

// Sets one of the two times (0 access, 1 modification) and keeps the other.
bool setFileTime(const std::string& path, int which, Time time)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    // utimensat expects the access time first and the modification time second, which is why the
    // index picks the time to set. UTIME_OMIT leaves the other one untouched. Fractions of a
    // second are dropped: 1999 ms is stored as 1 s.
    struct timespec times[2] = { { 0, UTIME_OMIT }, { 0, UTIME_OMIT } };
    times[which] = { static_cast<time_t>(time.toMilliseconds() / 1000), 0 };
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool isLegalNameCharacter(char c, bool slashesAllowed)
{
    static const std::string illegalInPath = "\"#@,;:<>*^|?";
    if (illegalInPath.find(c) != std::string::npos)
        return false;
    // Both kinds of slash are refused in a file name but kept in a path.
    return slashesAllowed || (c != '\\' && c != '/');
}

std::string withoutIllegalCharacters(const std::string& text, bool slashesAllowed)
{
    // Illegal characters are dropped, not replaced, so "a:b?.mp3" becomes "ab.mp3" and two
    // different names can end up the same.
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (isLegalNameCharacter(c, slashesAllowed))
            result += c;
    return result;
}

// The nearest existing path at most five parents up, or empty.
std::string nearestExistingPath(const File& file)
{
    File f = file;
    // Six tests in all: the file itself and then its parents. The root is its own parent, so going
    // past the top only repeats the same test.
    for (int i = 0; i <= 5; ++i)
    {
        if (f.exists())
            return f.getFullPathName();
        f = f.getParentDirectory();
    }
    return {};
}

bool volumeStatistics(const File& file, struct statvfs& info)
{
    // statvfs needs an existing path, so a file that is yet to be created is answered for by the
    // nearest folder above it.
    const std::string path = nearestExistingPath(file);
    return !path.empty() && statvfs(path.c_str(), &info) == 0;
}

bool copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(from, buffer, sizeof(buffer));
        if (got == 0)
            return true;
        // A read interrupted by a signal is simply repeated; any other error ends the copy as
        // failed.
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than offered, so the rest is offered again from where it
        // stopped. A result of 0 counts as failure, as repeating it could go on for ever.
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}
} // namespace

File::File(const std::string& path) : fullPath(parseAbsolutePath(path)) {}

// A null pointer is taken as an empty path.
File::File(const char* path) : File(std::string(path != nullptr ? path : "")) {}

File& File::operator=(const std::string& path)
{
    fullPath = parseAbsolutePath(path);
    return *this;
}

File& File::operator=(const char* path)
{
    return *this = std::string(path != nullptr ? path : "");
}

// Stores the text as given, for paths that are already absolute. The home folder has to be built
// this way: parseAbsolutePath asks for it when it expands "~", so parsing it again could lead back
// into the same call.
File File::createFileWithoutCheckingPath(const std::string& path)
{
    File f;
    f.fullPath = path;
    return f;
}

// Decides by the first character. "~/Music" becomes the home folder plus "/Music", "~name" stays
// unchanged, and a path from "/" only loses its trailing separators, with any ".." kept. A
// relative path is placed under the working directory by getChildFile, so one with a "." or ".."
// segment gives an empty path.
std::string File::parseAbsolutePath(const std::string& path)
{
    if (path.empty())
        return {};
    if (startsWithTildePath(path))
        return withoutTrailingSeparators(getSpecialLocation(homeDirectory).fullPath + path.substr(1));
    if (path[0] == '~')
        return path;
    if (path[0] != '/')
        return getCurrentWorkingDirectory().getChildFile(path).fullPath;
    return withoutTrailingSeparators(path);
}

bool File::operator==(const File& other) const
{
    return strcasecmp(fullPath.c_str(), other.fullPath.c_str()) == 0;
}

bool File::operator!=(const File& other) const
{
    return !(*this == other);
}

bool File::operator<(const File& other) const
{
    // Ignores case just as operator== does, so the order agrees with equality: a sorted set holds
    // "/A" and "/a" as one entry.
    return strcasecmp(fullPath.c_str(), other.fullPath.c_str()) < 0;
}

bool File::operator>(const File& other) const
{
    return strcasecmp(fullPath.c_str(), other.fullPath.c_str()) > 0;
}

std::string File::getFileName() const
{
    // The root gives an empty name, and text without a slash is returned whole.
    const size_t slash = fullPath.rfind('/');
    return slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
}

std::string File::getFileNameWithoutExtension() const
{
    const std::string name = getFileName();
    const size_t dot = name.rfind('.');
    // A dot at the start belongs to the name, so ".profile" is returned whole and "a.tar.gz" gives
    // "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string File::getFileExtension() const
{
    const size_t dot = fullPath.rfind('.');
    const size_t slash = fullPath.rfind('/');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension. Where there is
    // one, it is returned with its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return fullPath.substr(dot);
}

std::string File::getPathUpToLastSlash() const
{
    const size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos)
        return fullPath;
    // The root is its own parent, and so is text without a slash. Loops and recursions that climb
    // through getParentDirectory therefore need their own stop.
    return slash == 0 ? separatorString : fullPath.substr(0, slash);
}

File File::getParentDirectory() const
{
    return createFileWithoutCheckingPath(getPathUpToLastSlash());
}

bool File::isAbsolutePath(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '~');
}

std::string File::addTrailingSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/' ? path : path + separatorString;
}

bool File::isAChildOf(const File& folder) const
{
    if (folder.fullPath.empty() || fullPath.empty())
        return false;
    const std::string self = lexicallyNormal(fullPath);
    const std::string base = lexicallyNormal(folder.fullPath);
    // The root already ends in a separator, so the general test below, which expects one right
    // after the base, would fail for it.
    if (base == separatorString)
        return self.size() > 1 && self[0] == separator;
    // The character after the base must be a separator, or "/a/bc" would count as lying in "/a/b".
    // A folder is not a child of itself, since its path must be longer than the base.
    return self.size() > base.size() && self.compare(0, base.size(), base) == 0 && self[base.size()] == separator;
}

bool File::liesWithin(const File& folder) const
{
    namespace fs = std::filesystem;
    if (folder.fullPath.empty() || fullPath.empty())
        return false;
    std::error_code error;
    // weakly_canonical follows links in the part of the path that exists and resolves the rest as
    // text, so a file not yet created can be tested too. An error on either path gives the answer
    // false.
    const fs::path base = fs::weakly_canonical(fs::path(folder.fullPath), error);
    if (error)
        return false;
    const fs::path self = fs::weakly_canonical(fs::path(fullPath), error);
    if (error)
        return false;
    return createFileWithoutCheckingPath(self.string()).isAChildOf(createFileWithoutCheckingPath(base.string()));
}

// Finds the last slash up to which both paths agree, climbs out of what is left of the base, then
// descends to the file. For "/a/b/c.txt" from "/a/d" the shared part is "/a/", the rest "d/" holds
// one slash, and the result is "../b/c.txt". When the folder argument is an existing file, the
// folder holding it is used.
std::string File::getRelativePathFrom(const File& folder) const
{
    const std::string self = withoutTrailingSeparators(fullPath);
    std::string base = folder.existsAsFile() ? folder.getPathUpToLastSlash() : folder.fullPath;
    base = addTrailingSeparator(base);

    size_t common = 0;
    size_t afterLastSlash = 0;
    while (common < self.size() && common < base.size() && self[common] == base[common])
    {
        if (self[common] == '/')
            afterLastSlash = common + 1;
        ++common;
    }
    // Without a shared leading slash, or for a path that starts with two slashes, no relative form
    // is made and the full path is returned.
    if (afterLastSlash == 0 || (afterLastSlash == 1 && self.size() > 1 && self[1] == '/'))
        return fullPath;

    std::string result;
    for (size_t i = afterLastSlash; i < base.size(); ++i)
        if (base[i] == '/')
            result += "../";
    return result + self.substr(afterLastSlash);
}

File File::getChildFile(const std::string& name) const
{
    // A refused name gives an empty File, so callers that take names from elsewhere must check the
    // result before using it.
    if (!isSafeRelativeName(name))
        return {};
    return File(addTrailingSeparator(fullPath) + name);
}

File File::getSiblingFile(const std::string& name) const
{
    return getParentDirectory().getChildFile(name);
}

File File::withFileExtension(const std::string& extension) const
{
    if (fullPath.empty())
        return {};
    std::string name = getFileName();
    const size_t dot = name.rfind('.');
    // A leading dot is not an extension, so ".profile" becomes ".profile.mp3", while "song.wav"
    // becomes "song.mp3". An empty extension only strips the old one.
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    if (!extension.empty() && extension[0] != '.')
        name += '.';
    return getSiblingFile(name + extension);
}

// Returns the plain name if it is free, else counts up a number in brackets until a free one is
// found. If "Take (2).wav" exists, the 2 is read off, the base becomes "Take " and the next
// attempt is "Take (3).wav"; "Take.wav" leads to "Take(2).wav". Nothing is created. A name that
// getChildFile refuses comes back as an empty File, as that does not exist either.
File File::getNonexistentChildFile(const std::string& prefix, const std::string& suffix) const
{
    File f = getChildFile(prefix + suffix);
    if (!f.exists())
        return f;

    // The parameter is unsigned because isspace is undefined for negative values, which the bytes
    // of UTF-8 text can have as plain char.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    std::string base(std::find_if(prefix.begin(), prefix.end(), notSpace), prefix.end());
    base.erase(std::find_if(base.rbegin(), base.rend(), notSpace).base(), base.end());

    long long number = 1;
    const size_t close = base.rfind(')');
    if (!base.empty() && close == base.size() - 1)
    {
        const size_t open = base.rfind('(', close);
        const std::string digits = open == std::string::npos ? std::string() : base.substr(open + 1, close - open - 1);
        // Fewer than 18 digits keep stoll and the counting within range, and requiring text before
        // the bracket keeps a name such as "(3)" from shrinking to nothing.
        if (open != std::string::npos && open > 0 && !digits.empty() && digits.size() < 18 &&
            digits.find_first_not_of("0123456789") == std::string::npos)
        {
            number = std::stoll(digits);
            base.resize(open);
        }
    }
    do
    {
        ++number;
        f = getChildFile(base + "(" + std::to_string(number) + ")" + suffix);
    } while (f.exists());
    return f;
}

File File::getNonexistentSibling() const
{
    if (!exists())
        return *this;
    return getParentDirectory().getNonexistentChildFile(getFileNameWithoutExtension(), getFileExtension());
}

// Draws random names until one is free and returns it without creating the file. The suffix may
// come with or without its dot.
File File::createTempFile(const std::string& suffix)
{
    const File folder = getSpecialLocation(tempDirectory);
    File f;
    do
        f = folder.getChildFile("temp_" + StringUtils::ToHexString(Random::getSystemRandom().nextInt()))
                .withFileExtension(suffix);
    while (f.exists());
    return f;
}

File File::getCurrentWorkingDirectory()
{
    std::vector<char> buffer(1024);
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        // ERANGE means only that the buffer was too small, so it grows from 1024 to 4096 and then
        // by 1024 at a time. Any other error gives an empty File.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() < 4096 ? 4096 : buffer.size() + 1024);
    }
    return File(std::string(buffer.data()));
}

bool File::setAsCurrentWorkingDirectory() const
{
    return !fullPath.empty() && chdir(fullPath.c_str()) == 0;
}

File File::getSpecialLocation(SpecialLocationType type)
{
    switch (type)
    {
    case homeDirectory:
        return createFileWithoutCheckingPath(withoutTrailingSeparators(FileHelpers::homeFolderPath()));
    case documentsDirectory:
        return File(FileHelpers::userFolderPath("XDG_DOCUMENTS_DIR", "Documents"));
    case desktopDirectory:
        return File(FileHelpers::userFolderPath("XDG_DESKTOP_DIR", "Desktop"));
    case musicDirectory:
        return File(FileHelpers::userFolderPath("XDG_MUSIC_DIR", "Music"));
    case moviesDirectory:
        return File(FileHelpers::userFolderPath("XDG_VIDEOS_DIR", "Movies"));
    case picturesDirectory:
        return File(FileHelpers::userFolderPath("XDG_PICTURES_DIR", "Pictures"));
    case userLibraryDirectory:
        return File(FileHelpers::xdgBaseFolderPath("XDG_DATA_HOME", ".local/share"));
    case userApplicationDataDirectory:
        return File(FileHelpers::xdgBaseFolderPath("XDG_DATA_HOME", ".local/share")).getChildFile("Orvane");
    case commonLibraryDirectory:
        return File("/usr/share");
    case sharedUsersDirectory:
        return File("/home");
    case applicationsDirectory:
        return File("/usr/share/applications");
    case tempDirectory:
    {
        // Unlike the other locations, this one is created on request, because createTempFile hands
        // out names in it that are to be written straight away. Whether that worked is not
        // reported here.
        const File folder = File(FileHelpers::xdgBaseFolderPath("XDG_CACHE_HOME", ".cache")).getChildFile("Orvane");
        folder.createDirectory();
        return folder;
    }
    case executableFile:
    case invokedExecutable:
        return File(FileHelpers::executablePath());
    case applicationBundle:
    {
        // In a bundle layout the program lies three levels down: "/p/Q.app/Contents/MacOS/q" gives
        // "/p/Q.app". The folder ending is compared ignoring case; in any other layout the
        // executable itself is returned.
        const File exe(FileHelpers::executablePath());
        const std::string folder = exe.getPathUpToLastSlash();
        const std::string bundleEnd = "contents/macos";
        if (folder.size() >= bundleEnd.size() &&
            strcasecmp(folder.c_str() + folder.size() - bundleEnd.size(), bundleEnd.c_str()) == 0)
            return exe.getParentDirectory().getParentDirectory().getParentDirectory();
        return exe;
    }
    }
    return {};
}

void File::findFileSystemRoots(std::vector<File>& results)
{
    results.push_back(File("/"));
}

bool File::exists() const
{
    // access follows symbolic links, so a link whose target is gone counts as not existing,
    // although deleteFile can still remove it.
    return !fullPath.empty() && access(fullPath.c_str(), F_OK) == 0;
}

bool File::existsAsFile() const
{
    return exists() && !isDirectory();
}

bool File::isDirectory() const
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder here.
    return !fullPath.empty() && stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t File::getSize() const
{
    struct stat info;
    // A result of 0 can mean an empty file as well as one that could not be examined.
    return !fullPath.empty() && stat(fullPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

uint64_t File::getFileIdentifier() const
{
    struct stat info;
    // The inode number is unique only within one file system; isSameFileAs compares the device as
    // well.
    return !fullPath.empty() && stat(fullPath.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0;
}

bool File::isSameFileAs(const File& other) const
{
    struct stat a, b;
    return !fullPath.empty() && !other.fullPath.empty() && stat(fullPath.c_str(), &a) == 0 &&
           stat(other.fullPath.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// For a file that does not exist yet, the answer is that of the nearest existing parent. The
// recursion ends where a path is its own parent.
bool File::hasWriteAccess() const
{
    if (exists())
        return access(fullPath.c_str(), W_OK) == 0;
    if (fullPath.find('/') == std::string::npos)
        return false;
    const File parent = getParentDirectory();
    return parent.fullPath != fullPath && parent.hasWriteAccess();
}

Time File::getLastModificationTime() const
{
    struct stat info;
    return !fullPath.empty() && stat(fullPath.c_str(), &info) == 0 ? timeOfSeconds(info.st_mtime) : Time();
}

Time File::getLastAccessTime() const
{
    struct stat info;
    return !fullPath.empty() && stat(fullPath.c_str(), &info) == 0 ? timeOfSeconds(info.st_atime) : Time();
}

Time File::getCreationTime() const
{
    return timeOfSeconds(static_cast<time_t>(FileHelpers::creationTimeSeconds(fullPath)));
}

bool File::setLastModificationTime(Time time) const
{
    return setFileTime(fullPath, 1, time);
}

bool File::setLastAccessTime(Time time) const
{
    return setFileTime(fullPath, 0, time);
}

bool File::isHidden() const
{
    return FileHelpers::isHiddenFile(fullPath);
}

int64_t File::getBytesFreeOnVolume() const
{
    struct statvfs info;
    // f_bavail counts the blocks open to ordinary users, leaving out those reserved for root, and
    // f_frsize is the unit both block counts are given in.
    return volumeStatistics(*this, info) ? static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize)
                                         : 0;
}

int64_t File::getVolumeTotalSize() const
{
    struct statvfs info;
    return volumeStatistics(*this, info) ? static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize)
                                         : 0;
}

std::string File::getVolumeLabel() const
{
    // Climbs to the nearest existing folder with no limit on the levels. The break is needed
    // because the root is its own parent and the path would never become empty.
    for (File f = *this; !f.fullPath.empty(); f = f.getParentDirectory())
    {
        if (f.exists())
            return FileHelpers::volumeLabelOf(f.fullPath);
        if (f.fullPath == "/" || f.fullPath.find('/') == std::string::npos)
            break;
    }
    return {};
}

// Creates missing parents first by calling itself upwards until a folder exists. A path that is
// its own parent and is still no folder, such as an empty one, ends this with a logged error.
bool File::createDirectory() const
{
    if (isDirectory())
        return true;
    const File parent = getParentDirectory();
    if (strcasecmp(parent.fullPath.c_str(), fullPath.c_str()) == 0)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Cannot create parent directory");
        return false;
    }
    if (!parent.createDirectory())
        return false;
    const std::string path = withoutTrailingSeparators(fullPath);
    // EEXIST is accepted if a folder is there now, as another process may have made it since the
    // check above. A plain file of that name remains a failure.
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isDirectory());
}

// A file that is already gone counts as deleted. lstat looks at a link itself, so a link to a
// folder is removed as a link and the folder stays. A real folder goes only if it is empty, since
// rmdir refuses others.
bool File::deleteFile() const
{
    if (fullPath.empty())
        return false;
    struct stat info;
    if (lstat(fullPath.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode))
        return rmdir(fullPath.c_str()) == 0;
    return remove(fullPath.c_str()) == 0;
}

bool File::moveFileTo(const File& target) const
{
    if (fullPath == target.fullPath)
        return true;
    if (!exists() || target.fullPath.empty())
        return false;
    // rename replaces the target in one step, so the target is never lost before the move is done.
    if (rename(fullPath.c_str(), target.fullPath.c_str()) == 0)
        return true;
    // A file cannot be renamed over a folder; an empty folder makes way and the rename is tried
    // again, while a filled one stops the move.
    if (errno == EISDIR && target.isDirectory() && rmdir(target.fullPath.c_str()) == 0)
        return rename(fullPath.c_str(), target.fullPath.c_str()) == 0;
    // Still reads the errno of the first rename: for EXDEV the condition above ends at its first
    // test, before another call could change it. Write access is asked for because the source has
    // to be deleted after the copy.
    if (errno != EXDEV || !hasWriteAccess())
        return false;

    // Across file systems: copy, and give the source up only once the copy is complete.
    if (!copyFileTo(target))
        return false;
    if (isDirectory() ? deleteRecursively() : deleteFile())
        return true;
    if (target.isDirectory())
        target.deleteRecursively();
    else
        target.deleteFile();
    return false;
}

bool File::copyFileTo(const File& target) const
{
    // Two paths to the same object, for example through a link, count as copied already.
    if (fullPath == target.fullPath || isSameFileAs(target))
        return true;
    if (!exists() || target.fullPath.empty())
        return false;
    // An existing target is cleared with deleteFile, so a target folder that still has contents
    // makes the copy fail rather than being merged or emptied.
    if (isDirectory())
        return (!target.exists() || target.deleteFile()) && copyDirectoryTo(target);
    if (target.isDirectory() && !target.deleteFile())
        return false;
    return replaceWithCopyOf(*this, target);
}

// Copies into a new file beside the target and renames it over the target only once every byte is
// on disk, so a failed copy leaves the old target as it was.
bool File::replaceWithCopyOf(const File& source, const File& target)
{
    const int from = open(source.fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info;
    // The temporary file must lie in the target's folder, because rename works only within one
    // file system. mkostemp writes the unique name over the six X characters, and that changed
    // text is used below.
    std::string temporary = target.fullPath + ".copy-XXXXXX";
    const int to = fstat(from, &info) == 0 ? mkostemp(temporary.data(), O_CLOEXEC) : -1;
    if (to < 0)
    {
        close(from);
        return false;
    }
    // mkostemp creates the file readable and writable by its owner only, so the source's
    // permission bits are set explicitly. fsync comes before the rename, so that the new name does
    // not point to data that is not yet on disk.
    bool ok = copyBytes(from, to) && fchmod(to, info.st_mode & 07777) == 0 && fsync(to) == 0;
    // close stands first so that it runs even after a failed copy; its own error also counts, as
    // it can report a late write failure.
    ok = (close(to) == 0) && ok;
    close(from);
    if (ok && rename(temporary.c_str(), target.fullPath.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

bool File::moveToTrash() const
{
    // A file that does not exist needs no move, so this counts as success.
    if (!exists())
        return true;
    return platform::Workspace::moveToTrash(fullPath);
}

bool File::revealToUser() const
{
    // Opens the folder that holds the file, not the file itself. For a missing file this still
    // works as long as its parent folder exists.
    if (exists())
        return platform::Workspace::openFolder(getPathUpToLastSlash());
    const File parent = getParentDirectory();
    return parent.isDirectory() && platform::Workspace::openFolder(parent.fullPath);
}

std::string File::createLegalFileName(const std::string& name)
{
    std::string result = withoutIllegalCharacters(name, false);
    constexpr size_t maxLength = 128;
    // A cut never ends inside a UTF-8 character: it moves back to the character's first byte.
    const auto characterStart = [&result](size_t cut)
    {
        // result[cut] is the first byte to be dropped. If it is a continuation byte (bits
        // 10xxxxxx), the cut would split a character: with a two-byte character at 127 and 128, a
        // cut at 128 moves back to 127.
        while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
            --cut;
        return cut;
    };
    if (result.size() > maxLength)
    {
        const size_t dot = result.rfind('.');
        // An extension of at most 11 bytes, dot included, survives the cut. A 200-byte name ending
        // in ".wav" keeps its first 124 bytes plus the 4 of the extension, 128 in all. A longer
        // ending is treated as part of the name.
        if (dot != std::string::npos && dot + 12 > result.size())
        {
            const std::string extension = result.substr(dot);
            result = result.substr(0, characterStart(maxLength - extension.size())) + extension;
        }
        else
        {
            result.resize(characterStart(maxLength));
        }
    }
    return result;
}

std::string File::createLegalPathName(const std::string& path)
{
    // A drive prefix such as "C:" is set aside, since its colon would otherwise be removed as
    // illegal. It does not count towards the limit of 1024 bytes.
    const size_t prefixLength = path.size() > 1 && path[1] == ':' ? 2 : 0;
    std::string rest = withoutIllegalCharacters(path.substr(prefixLength), true);
    if (rest.size() > 1024)
        rest.resize(1024);
    return path.substr(0, prefixLength) + rest;
}

// Divides in whole numbers, so sizes are rounded down: 1536 bytes read "1 KB". Each unit starts at
// exactly 1024 of the one before.
std::string File::descriptionOfSizeInBytes(int64_t bytes)
{
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    if (bytes < 1024 * 1024)
        return std::to_string(bytes / 1024) + " KB";
    if (bytes < 1024 * 1024 * 1024)
        return std::to_string(bytes / (1024 * 1024)) + " MB";
    return std::to_string(bytes / (1024LL * 1024 * 1024)) + " GB";
}

void File::openFStream(const std::string& path, std::fstream& stream, std::ios_base::openmode mode)
{
    // The mode is passed on unchanged, while the two functions below add the direction their
    // stream needs. A failed open shows only in the state of the stream.
    stream.open(path, mode);
}

void File::openIFStream(const std::string& path, std::ifstream& stream, std::ios_base::openmode mode)
{
    stream.open(path, mode | std::ios_base::in);
}

void File::openOFStream(const std::string& path, std::ofstream& stream, std::ios_base::openmode mode)
{
    stream.open(path, mode | std::ios_base::out);
}

} // namespace oc
