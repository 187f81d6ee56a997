#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace oc
{

class File;

// Answers File::exists() for the many media files of one list load. After a few files of a folder have been
// asked one by one, the folder is read once and later files are found in that reading; a name not found in
// it, or a symbolic link, is asked one by one again, so every answer is the one the file itself gives.
// One load only: the reading is not kept up to date.
class MediaFilePresence
{
public:
    bool exists(const File& file);

private:
    struct Folder
    {
        int askedOneByOne = 0;
        bool read = false;
        std::unordered_set<std::string> names;
    };

    static void readFolder(const std::string& path, Folder& folder);

    std::unordered_map<std::string, Folder> m_folders;
};

} // namespace oc
