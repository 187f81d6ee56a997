/*
 * Walks a folder, and on request its sub-folders, returning one entry per next() call with its
 * file facts. A native iterator reads the raw entries through readdir(), and next() filters them
 * by kind, wildcard and hidden state. For recursion each iterator owns at most one sub-iterator,
 * which is drained before the folder's own reading goes on. getFile() follows the same chain down
 * to the iterator that produced the latest entry.
 */
#include "oc_basics/files/oc_DirectoryIterator.h"

#include "oc_basics/files/oc_FileHelpers.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

namespace
{
std::vector<std::string> splitWildcards(const std::string& text)
{
    std::vector<std::string> parts, wildcards;
    StringUtils::Split(text, ";", parts);
    // Blank parts are dropped, so "*.wav; ;*.aif" counts as two wildcards, not three.
    for (auto& part : parts)
        if (!StringUtils::Trim(part).empty())
            wildcards.push_back(part);
    return wildcards;
}

bool matchesIgnoringCase(const std::string& pattern, const std::string& name)
{
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

template <typename T> void writeIfWanted(T* output, const T& value)
{
    if (output != nullptr)
        *output = value;
}

// Null outputs are skipped, so callers pass only what they want. The facts hold seconds and Time
// takes milliseconds: 5 becomes 5000.
void writeFacts(const DirectoryIterator::EntryFacts& facts, bool* isDirectory, bool* isHidden, int64_t* fileSize,
                Time* modificationTime, Time* creationTime, bool* isReadOnly)
{
    writeIfWanted(isDirectory, facts.isDirectory);
    writeIfWanted(isHidden, facts.isHidden);
    writeIfWanted(fileSize, facts.size);
    writeIfWanted(modificationTime, Time(facts.modificationSeconds * 1000));
    writeIfWanted(creationTime, Time(facts.creationSeconds * 1000));
    writeIfWanted(isReadOnly, facts.isReadOnly);
}

// True for "." and "..", which would lead the recursion back into this folder or its parent, and
// also for longer names made of dots alone.
bool onlyDots(const std::string& name)
{
    return name.find_first_not_of('.') == std::string::npos;
}
} // namespace

struct DirectoryIterator::NativeIterator::Pimpl
{
    std::string folderPath;
    std::string pattern;
    DIR* dir = nullptr;
};

DirectoryIterator::NativeIterator::NativeIterator(const std::string& folder, const std::string& pattern)
    : pimpl(std::make_unique<Pimpl>())
{
    // The trailing separator lets next() append an entry name directly to get its path.
    pimpl->folderPath = File::addTrailingSeparator(folder);
    pimpl->pattern = pattern;
    pimpl->dir = opendir(pimpl->folderPath.c_str());
}

DirectoryIterator::NativeIterator::~NativeIterator()
{
    if (pimpl->dir != nullptr)
        closedir(pimpl->dir);
}

bool DirectoryIterator::NativeIterator::next(std::string& name, EntryFacts& facts)
{
    // A folder that could not be opened behaves like an empty one.
    if (pimpl->dir == nullptr)
        return false;
    while (const dirent* entry = readdir(pimpl->dir))
    {
        name = entry->d_name;
        if (!matchesIgnoringCase(pimpl->pattern, name))
            continue;
        facts = statInfoForFile(pimpl->folderPath + name);
        return true;
    }
    return false;
}

DirectoryIterator::EntryFacts DirectoryIterator::statInfoForFile(const std::string& path)
{
    EntryFacts facts;
    if (path.empty())
        return facts;
    // lstat() looks at the link itself, while statx() below follows it. A link to a folder
    // therefore has both isSymbolicLink and isDirectory set, and a broken link stays unexamined.
    struct stat link;
    facts.isSymbolicLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    facts.isHidden = FileHelpers::isHiddenFile(path);
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) == 0)
    {
        facts.examined = true;
        facts.isDirectory = S_ISDIR(info.stx_mode);
        facts.size = static_cast<int64_t>(info.stx_size);
        facts.modificationSeconds = info.stx_mtime.tv_sec;
        facts.creationSeconds = FileHelpers::creationTimeSeconds(info);
    }
    // Any failure of access() counts as read-only, also for a path that does not exist.
    facts.isReadOnly = access(path.c_str(), W_OK) != 0;
    return facts;
}

// The native iterator takes a single pattern, so several wildcards need "*" and a later filter in
// next(). Recursion needs "*" too: with "*.wav" a sub-folder named "drums" would never be seen,
// nor the files in it.
DirectoryIterator::DirectoryIterator(const File& directory, bool recursive, const std::string& wildcard,
                                     int whatToLookFor)
    : wildcards(splitWildcards(wildcard)), wildcardText(wildcard),
      folderPath(File::addTrailingSeparator(directory.getFullPathName())), whatToLookFor(whatToLookFor),
      recursive(recursive),
      native(folderPath, recursive || splitWildcards(wildcard).size() > 1 ? std::string("*") : wildcard)
{
}

DirectoryIterator::~DirectoryIterator() = default;

bool DirectoryIterator::updateStatInfoForFile(const std::string& path, bool* isDirectory, int64_t* fileSize,
                                              Time* modificationTime, Time* creationTime, bool* isReadOnly)
{
    const EntryFacts facts = statInfoForFile(path);
    writeFacts(facts, isDirectory, nullptr, fileSize, modificationTime, creationTime, isReadOnly);
    return facts.examined;
}

bool DirectoryIterator::next()
{
    EntryFacts ignored;
    return next(ignored);
}

bool DirectoryIterator::next(bool* isDirectory, bool* isHidden, int64_t* fileSize, Time* modificationTime,
                             Time* creationTime, bool* isReadOnly)
{
    EntryFacts facts;
    if (!next(facts))
        return false;
    writeFacts(facts, isDirectory, isHidden, fileSize, modificationTime, creationTime, isReadOnly);
    return true;
}

bool DirectoryIterator::next(EntryFacts& facts)
{
    // Tells a parent's getFile() that this iterator has been asked for an entry, so its file is
    // the current one.
    advanced = true;
    const bool leaveOutHidden = (whatToLookFor & File::ignoreHiddenFiles) != 0;
    // Example: recursive, files only, "*.wav", in a folder holding "drums" with kick.wav inside.
    // "drums" is no match but creates a sub-iterator, so the loop comes round and returns kick.wav
    // from it. The next call finds the sub-iterator exhausted, drops it and reads on in this
    // folder.
    for (;;)
    {
        if (subIterator != nullptr)
        {
            if (subIterator->next(facts))
                return true;
            subIterator.reset();
        }

        std::string name;
        bool createdSubIterator = false;
        bool matches = false;
        while (!matches && !createdSubIterator)
        {
            if (!native.next(name, facts))
                return false;
            ++index;
            if (onlyDots(name))
                continue;
            if (facts.isDirectory)
            {
                // Linked folders are not entered, since a link to a parent folder would make the
                // walk endless. Hidden ones are skipped with everything in them when hidden files
                // are left out.
                if (recursive && !facts.isSymbolicLink && !(leaveOutHidden && facts.isHidden))
                {
                    subIterator = std::make_unique<DirectoryIterator>(
                        File::createFileWithoutCheckingPath(folderPath + name), true, wildcardText, whatToLookFor);
                    createdSubIterator = true;
                }
                // A folder can be a match as well as a place to walk: it is returned first, and
                // its contents follow on the later calls.
                matches = (whatToLookFor & File::findDirectories) != 0;
            }
            else
            {
                matches = (whatToLookFor & File::findFiles) != 0;
            }
            // With a single wildcard and no recursion the native iterator has already filtered by
            // name. A folder that fails here is still walked, because its sub-iterator already
            // exists.
            if (matches && (recursive || wildcards.size() > 1))
                matches = matchesWildcards(name);
            if (matches && leaveOutHidden && facts.isHidden)
                matches = false;
        }
        if (matches)
        {
            currentFile = File::createFileWithoutCheckingPath(folderPath + name);
            return true;
        }
        // Not a match, but a sub-folder to walk before the next entries of this folder.
    }
}

const File& DirectoryIterator::getFile() const
{
    // A sub-iterator just created for a matching folder has not advanced yet, so the folder itself
    // is still the current file.
    if (subIterator != nullptr && subIterator->advanced)
        return subIterator->getFile();
    return currentFile;
}

// One matching wildcard is enough; an empty list matches nothing.
bool DirectoryIterator::matchesWildcards(const std::string& name) const
{
    const bool ignoreCase = !File::areFileNamesCaseSensitive();
    for (const auto& wildcard : wildcards)
        if (StringUtils::MatchesWildcard(wildcard, name, ignoreCase))
            return true;
    return false;
}

} // namespace oc
