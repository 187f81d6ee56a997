/*
 * Takes path texts apart and builds names that are not yet in use. UniquifyPath combines BaseName
 * and Extension with a number; it only looks for a free name and creates nothing, so the name is
 * not reserved for the caller.
 */
#include "oc_basics/files/oc_FileUtils.h"

#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/time/oc_Time.h"

#include <cstdio>
#include <pthread.h>

namespace oc
{

bool FileUtils::Exists(const std::string& path)
{
    return File::createFileWithoutCheckingPath(path).exists();
}

std::string FileUtils::ReadAsString(const std::string& path)
{
    const File file(path);
    if (!file.exists())
        return {};
    return FileReader::Create(file)->ReadString();
}

std::string FileUtils::UniqueBaseName()
{
    const Time now = Time::getCurrentTime();
    char text[96];
    snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%03d0x%lx", now.getYear(), now.getMonth() + 1,
             now.getDayOfMonth(), now.getHours(), now.getMinutes(), now.getSeconds(), now.getMilliseconds(),
             static_cast<unsigned long>(pthread_self()));
    return text;
}

File FileUtils::UniquifyPath(const std::string& path)
{
    File file(path);
    // Each candidate is built from the original path, so "a.wav" leads to "a (1).wav" and then "a
    // (2).wav", with no numbers piling up.
    for (int n = 1; file.exists(); ++n)
        file = file.getSiblingFile(BaseName(path) + " (" + std::to_string(n) + ")" + Extension(path));
    return file;
}

std::string FileUtils::BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is sought in the name alone: "/a.b/c" gives "c", while ".x" gives an empty text.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileUtils::Extension(const std::string& path)
{
    return File::createFileWithoutCheckingPath(path).getFileExtension();
}

std::string FileUtils::Filename(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

} // namespace oc
