#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>

namespace oc
{

// Keeps the export folder reachable across launches through a folder bookmark in the user defaults
// ("ExportFolderBookmark"), and asks the user for the folder when the bookmark is missing or broken. Used on
// the message thread (the folder chooser is modal).
class BookmarkedFolder
{
public:
    static constexpr const char* bookmarkKey = "ExportFolderBookmark";

    BookmarkedFolder() = default;
    // Ends the running access.
    ~BookmarkedFolder();
    BookmarkedFolder(const BookmarkedFolder&) = delete;
    BookmarkedFolder& operator=(const BookmarkedFolder&) = delete;

    // Starts access to the folder the stored bookmark resolves to (the argument is not used) and makes it
    // the export folder; false without a bookmark or when it does not resolve.
    bool startFolderAccess(const File& folder, bool presentError);
    // True when the export folder is reachable: the bookmarked one, else on first use the suggested one (made
    // and bookmarked), else the one the user chooses.
    bool ensureExportFolderAccess();
    // Lets the user choose the export folder and stores its bookmark; false when none was chosen and stored.
    bool askUserForExportFolder();

    // The folder whose access runs, or the empty file.
    const File& getFolder() const { return folder; }
    // The stored bookmark data while access runs, else empty.
    std::string getBookmarkData() const;

private:
    File folder;

    void stopFolderAccess();
    // Bookmarks the folder and makes it the export folder.
    bool storeBookmark(const std::string& path);
    bool makeFirstExportFolder();
};

} // namespace oc
