#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>

// Finding the store edition's data, getting access to its folders and moving it into this installation.
// Here the store edition is a second installation whose data folder lies beside this one's.
namespace oc::AppStoreMigrationHelper
{

// The last part of each edition's data folder.
inline constexpr const char* thisEditionIdentifier = "Orvane";
inline constexpr const char* storeEditionIdentifier = "Orvane App Store";

inline constexpr const char* installationBookmarkKey = "AppStoreInstallationFolderBookmark";
inline constexpr const char* mediaBookmarkKey = "AppStoreMediaFolderBookmark";
inline constexpr const char* storageBookmarkKey = "StorageFolderBookmark";
inline constexpr const char* newStorageBookmarkKey = "NewStorageFolderBookmark";

// True when the store edition's database is there, it is not this edition's own and the question was not
// switched off.
bool AskForAppStoreMigration();

// The folder chooser; the chosen folder's bookmark is stored under the key. False when the user cancelled or
// the bookmark could not be made (that error is shown).
bool AskForFolderAccess(const std::string& key, const File& folder, const std::string& title, const std::string& prompt,
                        const std::string& message, bool canCreateDirectories, File& chosen);
// Access from the bookmark under the key; folder becomes the bookmarked folder.
bool StartFolderAccess(const std::string& key, File& folder);
bool AskForAndStartFolderAccess(const std::string& key, const File& folder, const std::string& title,
                                const std::string& prompt, const std::string& message, bool canCreateDirectories,
                                File& chosen);

File AppStoreDataDirectory();
File AppStoreDatabaseFile();
File AppStoreSyncDatabaseFile();
// The store edition's "StorageDirectory", or its data folder when it names none.
File AppStoreStorageDirectory();

// False when the move would delete what this edition keeps: the store edition's data folder is this one's,
// or its "medias" or "albums" is, holds or lies inside this edition's application-data or storage folder.
bool MigrationIsSafe(const File& installDir, const File& mediaDir, const File& appDataDir, const File& storageDir);

// Moves both databases into appDataDir and "medias" and "albums" into targetDir behind the folder mover.
bool MigrateAppStoreData(const std::string& installKey, const File& installDir, const std::string& mediaKey,
                         const File& mediaDir, const File& appDataDir, const std::string& targetKey,
                         const File& targetDir);

} // namespace oc::AppStoreMigrationHelper
