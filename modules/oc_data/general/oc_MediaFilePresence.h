#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace oc
{

class File;

// Answers for the many media files of one list load whether each is there. After a few files of a folder
// have been asked one by one, the folder is read once and later files are found in that reading; a name not
// found in it, or a symbolic link, is asked one by one again, so every answer is the one the file itself
// gives. One load only: the reading is not kept up to date.
//
// A file is absent only when the system says so plainly (no such file or folder). A file that cannot be
// reached (a folder without its search right, a share that answers with an error) is unreadable: whether it
// is still there is not known, and nothing may be concluded from it.
class MediaFilePresence
{
public:
    enum class Reach
    {
        there,
        absent,
        unreadable
    };

    Reach reach(const File& file);
    bool exists(const File& file) { return reach(file) == Reach::there; }

    // Asked of the system each time.
    static Reach reachOfFile(const std::string& path);
    // A folder is there when it is a folder that can be searched; absent when it or a folder above it is
    // missing, or when something else has its name.
    static Reach reachOfFolder(const std::string& path);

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
