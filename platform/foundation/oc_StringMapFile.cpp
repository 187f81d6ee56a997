/*
 * Stores a string map as one JSON object and reads it back. Reading is lenient: a file that cannot
 * be opened or parsed gives an empty map. Writing is strict: the text goes to a temporary file in
 * the same folder, is synced and then renamed over the target, and a failure on the way unlinks
 * the temporary file and throws.
 */
#include "foundation/oc_StringMapFile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace oc::platform
{

namespace
{

std::string serialised(const std::map<std::string, std::string>& values)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values)
    {
        // Lengths are passed explicitly, so a NUL inside a key or value does not cut it short.
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return { buffer.GetString(), buffer.GetSize() };
}

[[noreturn]] void fail(const std::string& step, const std::string& what, int error)
{
    throw std::runtime_error(step + " " + what + " failed: " + std::strerror(error));
}

void writeFully(int fd, const std::string& bytes, const std::string& what)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take fewer bytes than asked, so the loop goes on from done; a result of 0
        // counts as EIO, which keeps the loop from spinning.
        if (n <= 0)
            fail("Writing", what, n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
}

void syncFolder(const std::string& folder)
{
    // Best effort: the new file is already in place, so a failure here is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::map<std::string, std::string> readStringMapFile(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return values;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return values;
    for (const auto& member : document.GetObject())
        if (member.value.IsString())
            values[std::string(member.name.GetString(), member.name.GetStringLength())] =
                std::string(member.value.GetString(), member.value.GetStringLength());
    return values;
}

void writeStringMapFile(const std::string& path, const std::map<std::string, std::string>& values,
                        const std::string& what)
{
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X characters in place; staying beside the target keeps the rename
    // within one folder.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail("Creating", what, errno);
    try
    {
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            fail("Protecting", what, errno);
        writeFully(fd, serialised(values), what);
        // Synced before the rename, or a crash could leave the new name on incomplete contents.
        if (::fsync(fd) != 0)
            fail("Writing", what, errno);
    }
    catch (...)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        // Saved first, because unlink may change errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("Replacing", what, error);
    }
    syncFolder(std::filesystem::path(path).parent_path().string());
}

} // namespace oc::platform
