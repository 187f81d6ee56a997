#include "keychain/oc_Keychain.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace oc
{

namespace
{

std::string serialised(const std::map<std::string, std::string>& entries)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : entries)
    {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return { buffer.GetString(), buffer.GetSize() };
}

void writeFully(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::string("Writing the credential store failed: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Keychain::Keychain(std::string folderPath) : folder(std::move(folderPath)) {}

std::string Keychain::storePath() const
{
    return folder + "/Credentials";
}

std::map<std::string, std::string> Keychain::readAll() const
{
    std::map<std::string, std::string> entries;
    std::ifstream in(storePath(), std::ios::binary);
    if (!in)
        return entries;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return entries;
    for (const auto& member : document.GetObject())
        if (member.value.IsString())
            entries[std::string(member.name.GetString(), member.name.GetStringLength())] =
                std::string(member.value.GetString(), member.value.GetStringLength());
    return entries;
}

void Keychain::update(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> entries = readAll();
    bool changed = false;
    for (const auto& [key, value] : changes)
    {
        const auto found = entries.find(key);
        if (value.empty() && found != entries.end())
        {
            entries.erase(found);
            changed = true;
        }
        else if (!value.empty() && (found == entries.end() || found->second != value))
        {
            entries[key] = value;
            changed = true;
        }
    }
    if (changed)
        writeAll(entries);
}

void Keychain::writeAll(const std::map<std::string, std::string>& entries)
{
    std::string temporary = storePath() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw std::runtime_error(std::string("Creating the credential store failed: ") + std::strerror(errno));
    try
    {
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            throw std::runtime_error(std::string("Protecting the credential store failed: ") + std::strerror(errno));
        writeFully(fd, serialised(entries));
        if (::fsync(fd) != 0)
            throw std::runtime_error(std::string("Writing the credential store failed: ") + std::strerror(errno));
    }
    catch (...)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), storePath().c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error(std::string("Replacing the credential store failed: ") + std::strerror(error));
    }
    syncFolder(folder);
}

} // namespace oc
