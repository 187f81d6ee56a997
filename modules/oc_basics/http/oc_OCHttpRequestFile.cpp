/*
 * The first chunk of the body checks the content type, settles the target's extension and opens
 * the temporary file; that chunk and the later ones are then appended there. When the transfer has
 * ended, finishedImpl() closes the file, moves it over the target or reports why it cannot, and
 * clears up. The destructor clears up too, in case that point was not reached.
 */
#include "oc_basics/http/oc_OCHttpRequestFile.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <cstdio>
#include <vector>

namespace oc
{

OCHttpRequestFile::OCHttpRequestFile(const File& target, const std::string& allowedContentTypes,
                                     const std::string& extensions)
    : target(target), allowedContentTypes(allowedContentTypes), extensions(extensions)
{
}

OCHttpRequestFile::~OCHttpRequestFile()
{
    removeTemporaryFile();
}

size_t OCHttpRequestFile::writeImpl(const char* data, size_t size, size_t count)
{
    // Returning 0 for a chunk that has bytes makes libcurl end the transfer with a write error.
    if (!started && !startDownload())
        return 0;
    output.write(data, static_cast<std::streamsize>(size * count));
    if (!output)
    {
        failTransfer("Failed writing the download of " + HttpUtils::RedactedUrl(getUrl()));
        return 0;
    }
    return size * count;
}

bool OCHttpRequestFile::startDownload()
{
    std::vector<std::string> types;
    std::vector<std::string> suffixes;
    StringUtils::Split(allowedContentTypes, ";", types);
    StringUtils::Split(extensions, ";", suffixes);

    size_t match = 0;
    // With "image/jpeg;image/png" and ".jpg;.png", a response of image/png stops at 1 and takes
    // ".png". An empty type list accepts whatever type comes and leaves match at 0, the first
    // extension.
    while (match < types.size() && types[match] != getResponseContentType())
        ++match;
    if (match == types.size() && !types.empty())
    {
        std::string url = HttpUtils::RedactedUrl(getUrl());
        CTracer::Instance()->Write(CTracer::ERROR, "Unknown content type %s for url %s",
                                   getResponseContentType().c_str(), url.c_str());
        failTransfer("Unknown content type " + getResponseContentType() + " for url " + url);
        return false;
    }

    target.getParentDirectory().createDirectory();
    if (match < suffixes.size())
        target = target.withFileExtension(suffixes[match]);

    // Being in the target's directory keeps the later rename() within one file system, which it
    // needs.
    File temporary = target.getSiblingFile("temp_" + FileUtils::UniqueBaseName());
    temporary.deleteFile();
    temporaryPath = temporary.getFullPathName();
    output.open(temporaryPath, std::ios::binary | std::ios::app);
    started = true;
    if (!output.is_open())
    {
        failTransfer("Failed creating the download file " + temporaryPath);
        return false;
    }
    return true;
}

bool OCHttpRequestFile::finishedImpl()
{
    // Closing flushes the last buffered bytes, so a disk that fills up only now still shows in
    // output.fail() below.
    if (output.is_open())
        output.close();
    if (getSuccess() && !started)
        failTransfer("Empty response from " + HttpUtils::RedactedUrl(getUrl()));
    else if (getSuccess() && output.fail())
        failTransfer("Failed writing the download of " + HttpUtils::RedactedUrl(getUrl()));
    // rename() replaces the old target in one step, so it is never missing or half-written.
    else if (getSuccess() && std::rename(temporaryPath.c_str(), target.getFullPathName().c_str()) != 0)
        failTransfer("Failed moving the download to " + target.getFullPathName());
    removeTemporaryFile();
    return true;
}

void OCHttpRequestFile::removeTemporaryFile()
{
    if (output.is_open())
        output.close();
    if (!temporaryPath.empty())
        File(temporaryPath).deleteFile();
    temporaryPath.clear();
}

} // namespace oc
