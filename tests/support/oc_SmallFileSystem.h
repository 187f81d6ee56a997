#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace oc::test
{

// A tmpfs of a few bytes mounted on a folder for the object's lifetime (root only), which a test fills to
// meet a full disk for real. mounted() false and failure() say why when it could not be mounted.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::filesystem::path& folder, int64_t bytes) : folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
            isMounted = true;
        else
            why = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (isMounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& failure() const { return why; }

    // Takes all the free room with the file "filler"; true when none is left.
    bool fill() const
    {
        const int descriptor = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        const std::string block(64 * 1024, 'f');
        for (size_t size = block.size(); size > 0; size /= 2)
            while (::write(descriptor, block.data(), size) == static_cast<ssize_t>(size))
            {
            }
        ::close(descriptor);
        return freeBytes() == 0;
    }
    // Gives the room back.
    void empty() const { std::filesystem::remove(folder / "filler"); }

    int64_t freeBytes() const
    {
        struct statvfs info
        {
        };
        if (::statvfs(folder.c_str(), &info) != 0)
            return -1;
        return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
    }

private:
    std::filesystem::path folder;
    bool isMounted = false;
    std::string why;
};

} // namespace oc::test
