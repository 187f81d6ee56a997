// The members of File that walk a folder.
#include "oc_basics/files/oc_DirectoryIterator.h"
#include "oc_basics/files/oc_File.h"

#include <sys/stat.h>
#include <unistd.h>

namespace oc
{

namespace
{
// The list is complete before it is returned, so callers can delete or change the children without
// disturbing a running folder walk.
std::vector<File> childrenOf(const File& folder, int whatToLookFor)
{
    std::vector<File> children;
    folder.findChildFiles(children, whatToLookFor, false, "*");
    return children;
}

// lstat examines the entry itself, so a link to a folder does not count as a folder here.
// deleteRecursively and setReadOnly depend on that to avoid descending through a link into another
// tree.
bool isRealFolder(const File& file)
{
    struct stat info;
    return lstat(file.getFullPathName().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSymbolicLink(const File& file)
{
    struct stat info;
    return lstat(file.getFullPathName().c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Links inside a copied folder stay links: following them could copy outside the folder or loop forever.
bool copySymbolicLink(const File& link, const File& target)
{
    std::vector<char> buffer(4097);
    const ssize_t length = readlink(link.getFullPathName().c_str(), buffer.data(), buffer.size() - 1);
    // readlink cuts long texts silently, so a completely filled buffer (4096 bytes) is treated as
    // cut off and refused; 4095 is the longest accepted. The target is deleted only after the link
    // text has been read, and must be gone because symlink does not replace an existing entry.
    if (length < 0 || static_cast<size_t>(length) >= buffer.size() - 1 || !target.deleteFile())
        return false;
    return symlink(std::string(buffer.data(), static_cast<size_t>(length)).c_str(), target.getFullPathName().c_str()) ==
           0;
}

bool copyChild(const File& child, const File& target, bool asFolder)
{
    // The link test comes before asFolder is considered, so a link is recreated as a link
    // whichever pass of copyDirectoryTo found it.
    if (isSymbolicLink(child))
        return copySymbolicLink(child, target);
    return asFolder ? child.copyDirectoryTo(target) : child.copyFileTo(target);
}

bool changePermissionBits(const File& file, mode_t bits, bool set)
{
    struct stat info;
    const std::string& path = file.getFullPathName();
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    // With bits 0222, mode 0644 becomes 0444 when clearing and 0666 when setting. The mask 07777
    // drops the file type bits that stat also reports in st_mode.
    const mode_t mode = set ? (info.st_mode | bits) : (info.st_mode & ~bits);
    return chmod(path.c_str(), mode & 07777) == 0;
}
} // namespace

int File::getNumberOfChildFiles(int whatToLookFor, const std::string& wildcard) const
{
    int count = 0;
    for (DirectoryIterator it(*this, false, wildcard, whatToLookFor); it.next();)
        ++count;
    return count;
}

bool File::containsSubDirectories() const
{
    // A single next() settles the question, so the walk stops at the first subfolder found.
    return isDirectory() && DirectoryIterator(*this, false, "*", findDirectories).next();
}

bool File::deleteRecursively() const
{
    bool ok = true;
    if (isRealFolder(*this))
    {
        const std::vector<File> children = childrenOf(*this, findFilesAndDirectories);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            ok = it->deleteRecursively() && ok;
    }
    // The folder goes last because it has to be empty before it can be removed; for a file or a
    // link this is the only step.
    return deleteFile() && ok;
}

bool File::copyDirectoryTo(const File& target) const
{
    if (!isDirectory() || !target.createDirectory())
        return false;
    // Files are copied before subfolders. The first failure ends the copy, and what was copied
    // until then stays in the target.
    for (const File& child : childrenOf(*this, findFiles))
        if (!copyChild(child, target.getChildFile(child.getFileName()), false))
            return false;
    for (const File& child : childrenOf(*this, findDirectories))
        if (!copyChild(child, target.getChildFile(child.getFileName()), true))
            return false;
    return true;
}

bool File::setReadOnly(bool readOnly, bool recursive) const
{
    bool ok = true;
    if (recursive && isRealFolder(*this))
    {
        const std::vector<File> children = childrenOf(*this, findFilesAndDirectories);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            ok = it->setReadOnly(readOnly, true) && ok;
    }
    return changePermissionBits(*this, 0222, !readOnly) && ok;
}

bool File::setExecutePermission(bool executable) const
{
    return changePermissionBits(*this, 0111, executable);
}

// Matches are appended and results is not cleared first, so the returned count covers only this
// call's additions.
int File::findChildFiles(std::vector<File>& results, int whatToLookFor, bool recursive,
                         const std::string& wildcard) const
{
    int count = 0;
    for (DirectoryIterator it(*this, recursive, wildcard, whatToLookFor); it.next(); ++count)
        results.push_back(it.getFile());
    return count;
}

} // namespace oc
