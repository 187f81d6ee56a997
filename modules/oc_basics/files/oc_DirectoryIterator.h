#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oc
{

// Lists the entries of a folder that match one or more wildcards ("*.mp3;*.wav"), optionally through all
// sub-folders; a recursive listing gives a folder before its contents. Symbolic links to folders are
// listed but never walked into, so a link cycle cannot trap the listing.
class DirectoryIterator
{
public:
    // The facts of one entry, as far as they could be read (else not a folder, size 0, times 0).
    struct EntryFacts
    {
        bool isDirectory = false;
        bool isSymbolicLink = false;
        bool isHidden = false;
        int64_t size = 0;
        int64_t modificationSeconds = 0;
        int64_t creationSeconds = 0;
        bool isReadOnly = false;
        bool examined = false;
    };

    DirectoryIterator(const File& directory, bool recursive, const std::string& wildcard = "*",
                      int whatToLookFor = File::findFiles);
    ~DirectoryIterator();
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    bool next();
    // Advances to the next matching entry; each non-null output receives that entry's fact.
    bool next(bool* isDirectory, bool* isHidden, int64_t* fileSize, Time* modificationTime, Time* creationTime,
              bool* isReadOnly);
    // Advances to the next matching entry and gives all its facts.
    bool next(EntryFacts& facts);
    const File& getFile() const;

    static EntryFacts statInfoForFile(const std::string& path);
    // False (and no facts) when the path cannot be examined.
    static bool updateStatInfoForFile(const std::string& path, bool* isDirectory, int64_t* fileSize,
                                      Time* modificationTime, Time* creationTime, bool* isReadOnly);

    class NativeIterator
    {
    public:
        NativeIterator(const std::string& folderPath, const std::string& pattern);
        ~NativeIterator();
        bool next(std::string& name, EntryFacts& facts);

        struct Pimpl;

    private:
        std::unique_ptr<Pimpl> pimpl;
    };

private:
    std::vector<std::string> wildcards;
    std::string wildcardText;
    std::string folderPath;
    int whatToLookFor;
    bool recursive;
    int index = -1;
    bool advanced = false;
    std::unique_ptr<DirectoryIterator> subIterator;
    File currentFile;
    NativeIterator native;

    bool matchesWildcards(const std::string& name) const;
};

} // namespace oc
