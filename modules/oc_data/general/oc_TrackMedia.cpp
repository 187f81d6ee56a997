#include "oc_data/general/oc_TrackMedia.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackMediaImpl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace oc
{

namespace
{

const char* const kMediaFolder = "medias";
// Where File::createLegalFileName cuts a name.
const size_t kLongestFileName = 128;

// Creates the file only when no file of that path exists; false when one does.
bool createExclusively(const File& file)
{
    const int descriptor = ::open(file.getFullPathName().c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor >= 0)
    {
        ::close(descriptor);
        return true;
    }
    if (errno == EEXIST)
        return false;
    OC_THROW("Can't create the media file %s: %s", file.getFullPathName().c_str(), std::strerror(errno));
}

// The first free path among the name itself and its " (n)" variants, created empty to reserve it.
File reserveUniquePath(const File& candidate)
{
    const std::string path = candidate.getFullPathName();
    File file = FileUtils::UniquifyPath(path);
    for (int n = 1; !createExclusively(file); ++n)
        file = candidate.getSiblingFile(FileUtils::BaseName(path) + " (" + std::to_string(n) + ")" +
                                        FileUtils::Extension(path));
    return file;
}

} // namespace

ReferenceCountedObjectPtr<TrackMedia> TrackMedia::New(int64_t trackMediaID,
                                                      ReferenceCountedObjectPtr<OVTrackSource> feed,
                                                      const std::string& feedName, const std::string& feedHomepage,
                                                      const std::string& filename, const std::string& contentType)
{
    return new TrackMediaImpl(trackMediaID, std::move(feed), feedName, feedHomepage, filename, contentType);
}

int64_t TrackMedia::getFeedID() const
{
    const ReferenceCountedObjectPtr<OVTrackSource> feed = getFeed();
    return feed == nullptr ? -1 : feed->getID();
}

std::string TrackMedia::createUniqueFilename(const std::string& name, FeedFormat::FeedFormatType format)
{
    const std::string unique = FileUtils::UniqueBaseName() + FeedFormat::GetFileExtension(format);
    // A long title is cut, never the time and thread that make the name unique.
    std::string title = File::createLegalFileName(StringUtils::GetAsciiString(name));
    // A leading dot would hide the file, and "._" is the side-file form that tools drop.
    title.erase(0, std::min(title.find_first_not_of(". "), title.size()));
    title.resize(std::min(title.size(), kLongestFileName - unique.size() - 1));
    const std::string legal = File::createLegalFileName(title.empty() ? unique : title + "_" + unique);

    const File storage = SystemInfo::getStorageDirectory();
    if (!storage.isDirectory())
        OC_THROW("The storage folder %s is missing", storage.getFullPathName().c_str());
    const File folder = storage.getChildFile(kMediaFolder);
    if (!folder.isDirectory() && !folder.createDirectory())
        OC_THROW("Can't create the folder %s", folder.getFullPathName().c_str());

    return reserveUniquePath(folder.getChildFile(legal)).getRelativePathFrom(storage);
}

} // namespace oc
