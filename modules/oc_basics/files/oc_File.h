#pragma once

#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace oc
{

// An absolute UTF-8 file path with the file-system operations the system needs. Not JUCE's File.
// Paths compare equal ignoring ASCII case; operations that change the file system never rely on that
// (two names that differ in case are two files here), nor do the checks whether a path lies in a folder.
class File
{
public:
    enum SpecialLocationType : int
    {
        homeDirectory = 0,
        documentsDirectory,
        desktopDirectory,
        musicDirectory,
        moviesDirectory,
        picturesDirectory,
        userLibraryDirectory,
        commonLibraryDirectory,
        sharedUsersDirectory,
        tempDirectory,
        executableFile,
        applicationBundle,
        invokedExecutable,
        applicationsDirectory,
        // The program's own data folder ($XDG_DATA_HOME/Orvane); not created here.
        userApplicationDataDirectory,
    };

    // What DirectoryIterator looks for (bits).
    enum TypesOfFileToFind
    {
        findDirectories = 1,
        findFiles = 2,
        findFilesAndDirectories = 3,
        ignoreHiddenFiles = 4,
    };

    File() = default;
    File(const std::string& path);
    File(const char* path);
    File& operator=(const std::string& path);
    File& operator=(const char* path);

    static File createFileWithoutCheckingPath(const std::string& path);

    static const File nonexistent;
    static constexpr char separator = '/';
    static const std::string separatorString;

    const std::string& getFullPathName() const { return fullPath; }
    operator const std::string&() const { return fullPath; }

    bool operator==(const File& other) const;
    bool operator!=(const File& other) const;
    bool operator<(const File& other) const;
    bool operator>(const File& other) const;
    static bool areFileNamesCaseSensitive() { return false; }

    // Path parts: text only.
    std::string getFileName() const;
    std::string getFileNameWithoutExtension() const;
    std::string getFileExtension() const;
    std::string getPathUpToLastSlash() const;
    File getParentDirectory() const;
    static bool isAbsolutePath(const std::string& path);
    static std::string addTrailingSeparator(const std::string& path);
    // Below the folder, both paths with "." and ".." resolved as text; compared exactly (case counts).
    bool isAChildOf(const File& folder) const;
    // Below the folder on disk: as isAChildOf, with the links of both paths followed first.
    bool liesWithin(const File& folder) const;
    std::string getRelativePathFrom(const File& folder) const;

    // Derived files.
    File getChildFile(const std::string& name) const;
    File getSiblingFile(const std::string& name) const;
    File withFileExtension(const std::string& extension) const;
    File getNonexistentChildFile(const std::string& prefix, const std::string& suffix) const;
    File getNonexistentSibling() const;
    static File createTempFile(const std::string& suffix);
    static File getCurrentWorkingDirectory();
    bool setAsCurrentWorkingDirectory() const;
    static File getSpecialLocation(SpecialLocationType type);
    static void findFileSystemRoots(std::vector<File>& results);

    // Queries.
    bool exists() const;
    bool existsAsFile() const;
    bool isDirectory() const;
    int64_t getSize() const;
    uint64_t getFileIdentifier() const;
    bool hasWriteAccess() const;
    bool isHidden() const;
    Time getLastModificationTime() const;
    Time getLastAccessTime() const;
    // The birth time where the file system keeps one, else the modification time.
    Time getCreationTime() const;
    int64_t getBytesFreeOnVolume() const;
    int64_t getVolumeTotalSize() const;
    std::string getVolumeLabel() const;
    int getVolumeSerialNumber() const { return 0; }
    std::string getVersion() const { return {}; }
    int getMacOSType() const { return 0; }
    bool isBundle() const { return false; }
    // True when both name the same existing file system object (same device and inode).
    bool isSameFileAs(const File& other) const;

    // Changes.
    bool createDirectory() const;
    bool deleteFile() const;
    bool moveFileTo(const File& target) const;
    bool copyFileTo(const File& target) const;
    bool setLastModificationTime(Time time) const;
    bool setLastAccessTime(Time time) const;
    bool setCreationTime(Time) const { return false; }
    bool moveToTrash() const;
    bool revealToUser() const;

    // Folder walks and permissions (built on DirectoryIterator).
    int getNumberOfChildFiles(int whatToLookFor, const std::string& wildcard = "*") const;
    bool containsSubDirectories() const;
    // Removes a folder with everything in it; symbolic links are removed, never followed.
    bool deleteRecursively() const;
    bool copyDirectoryTo(const File& target) const;
    bool setReadOnly(bool readOnly, bool recursive = false) const;
    bool setExecutePermission(bool executable) const;
    int findChildFiles(std::vector<File>& results, int whatToLookFor, bool recursive,
                       const std::string& wildcard = "*") const;
    // There is no Dock here: nothing to do.
    void addToDock() const {}

    // Static text operations.
    static std::string createLegalFileName(const std::string& name);
    static std::string createLegalPathName(const std::string& path);
    static std::string descriptionOfSizeInBytes(int64_t bytes);

    static void openFStream(const std::string& path, std::fstream& stream, std::ios_base::openmode mode);
    static void openIFStream(const std::string& path, std::ifstream& stream, std::ios_base::openmode mode);
    static void openOFStream(const std::string& path, std::ofstream& stream, std::ios_base::openmode mode);

private:
    std::string fullPath;

    static std::string parseAbsolutePath(const std::string& path);
    static bool replaceWithCopyOf(const File& source, const File& target);
};

} // namespace oc
