#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/files/oc_FileWriter.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <ios>
#include <limits>

namespace oc
{

namespace
{
constexpr unsigned int timeoutSeconds = 10;
constexpr size_t simulateChunkSize = 4096;
constexpr uint64_t metadataLengthUnit = 16;

// The leading decimal number of a header value; saturates instead of wrapping, so that an absurd value
// stays recognisable as one.
int64_t leadingNumber(std::string text)
{
    StringUtils::Trim(text);
    return std::strtoll(text.c_str(), nullptr, 10);
}
} // namespace

OCHttpShoutcast::OCHttpShoutcast()
{
    setRequestHeader("Icy-MetaData", "1");
    setUserAgent(HttpUtils::UserAgentWinamp());
    setTimeout(timeoutSeconds);
}

OCHttpShoutcast::~OCHttpShoutcast() = default;

void OCHttpShoutcast::execute()
{
    hookFailure = nullptr;
    try
    {
        OCHttpRequest::execute();
    }
    catch (...)
    {
        // A failure of ParsedFinishedImpl after a failing hook: the first failure is the cause.
        if (hookFailure == nullptr)
            throw;
    }
    rethrowHookFailure();
}

FeedFormat::FeedFormatType OCHttpShoutcast::Format() const
{
    return FeedFormat::GetType(getResponseContentType());
}

std::string OCHttpShoutcast::responseHeaderOrEmpty(const std::string& name) const
{
    return getResponseHeaderExists(name) ? getResponseHeader(name) : std::string();
}

std::string OCHttpShoutcast::IcyName() const
{
    return responseHeaderOrEmpty("icy-name");
}

std::string OCHttpShoutcast::IcyUrl() const
{
    return responseHeaderOrEmpty("icy-url");
}

std::string OCHttpShoutcast::IcyGenre() const
{
    return responseHeaderOrEmpty("icy-genre");
}

int OCHttpShoutcast::IcyBr() const
{
    std::string value = responseHeaderOrEmpty("icy-br");
    return StringUtils::StringToInt(StringUtils::Trim(value));
}

int64_t OCHttpShoutcast::IcyMetaint() const
{
    if (getResponseHeaderExists("icy-metaint"))
        return leadingNumber(getResponseHeader("icy-metaint"));
    return leadingNumber(responseHeaderOrEmpty("icy metaint"));
}

void OCHttpShoutcast::ParseMetadata()
{
    StringUtils::parseShoutcastMetadata(metadata, artistTitleInverted, metadataArtist, metadataTitle,
                                        metadataStreamUrl);
}

void OCHttpShoutcast::Simulate(const File& file, const std::string& contentType, const std::string& charset,
                               int64_t metaint, int br)
{
    hookFailure = nullptr;
    setResponseContentType(contentType);
    setResponseCharset(charset);
    setResponseHeader("icy-metaint", std::to_string(metaint));
    setResponseHeader("icy-br", std::to_string(br));
    startingImpl();
    try
    {
        ReferenceCountedObjectPtr<FileReader> reader = FileReader::Create(file);
        std::vector<char> chunk(simulateChunkSize);
        while (reader->IsOpen() && !reader->EOS())
        {
            unsigned long length = reader->Read(reinterpret_cast<unsigned char*>(chunk.data()), chunk.size());
            if (length == 0)
                break; // the read that finds nothing more sets the end flag
            if (writeImpl(chunk.data(), 1, length) != length)
                break;
        }
    }
    catch (...)
    {
        hookFailure = std::current_exception();
    }
    try
    {
        finishedImpl();
    }
    catch (...)
    {
        if (hookFailure == nullptr)
            throw;
    }
    rethrowHookFailure();
}

void OCHttpShoutcast::startingImpl()
{
    ParsedStartingImpl();
}

bool OCHttpShoutcast::finishedImpl()
{
    return ParsedFinishedImpl();
}

size_t OCHttpShoutcast::writeImpl(const char* data, size_t size, size_t count)
{
    const size_t length = size * count;
    // Any count other than the chunk's own makes libcurl end the transfer.
    const size_t stop = length + 1;
    if (hookFailure != nullptr)
        return stop;
    try
    {
        if (!bodyStarted && !startBody())
            return stop;
        dump(data, length);
        if (length == 0)
            return 0;
        return demultiplex(data, length) ? length : stop;
    }
    catch (...)
    {
        // Never unwind through libcurl's C frames; execute() throws it again after the transfer.
        hookFailure = std::current_exception();
        return stop;
    }
}

bool OCHttpShoutcast::startBody()
{
    bodyStarted = true;
    if (dumpStream)
        openDumpFile();
    metaint = IcyMetaint();
    // A value the countdown cannot hold means no metadata, so the countdown never wraps or goes negative.
    if (metaint <= 0 || metaint > std::numeric_limits<int32_t>::max())
        metaint = 0;
    audioCountdown = metaint == 0 ? -1 : static_cast<int32_t>(metaint);
    return ParsedConnectedImpl();
}

void OCHttpShoutcast::openDumpFile()
{
    // The name comes from the server: made a legal name inside the storage folder, never replacing a file.
    const std::string name =
        File::createLegalFileName(IcyName() + "_MetaInt" + std::to_string(IcyMetaint()) + "_Br" +
                                  std::to_string(IcyBr()) + "_Charset" + getResponseCharset() + ".mp3");
    const File folder = Options::StorageDirectory();
    const File child = folder.getChildFile(name);
    if (child == File() || !child.isAChildOf(folder))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "No dump file for the stream name %s", name.c_str());
        return;
    }
    dumpWriter = new FileWriter(FileUtils::UniquifyPath(child.getFullPathName()));
    if (!dumpWriter->Open())
        dumpWriter = nullptr;
}

void OCHttpShoutcast::dump(const char* data, size_t length)
{
    if (dumpWriter == nullptr || length == 0)
        return;
    try
    {
        dumpWriter->Write(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long>(length));
    }
    catch (const std::ios_base::failure& failure)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "Writing the stream dump failed: %s", failure.what());
        dumpWriter = nullptr;
    }
}

bool OCHttpShoutcast::demultiplex(const char* data, size_t length)
{
    size_t remaining = length;
    while (remaining > 0)
    {
        switch (demuxState)
        {
        case audio:
            if (!passAudio(data, remaining))
                return false;
            break;
        case lengthByte:
            readLengthByte(data, remaining);
            break;
        default:
            if (!collectMetadata(data, remaining))
                return false;
            break;
        }
    }
    return true;
}

bool OCHttpShoutcast::passAudio(const char*& data, size_t& remaining)
{
    const size_t run = audioCountdown < 0 ? remaining : std::min(static_cast<size_t>(audioCountdown), remaining);
    if (!ParsedWriteImpl(data, run))
        return false;
    data += run;
    remaining -= run;
    if (audioCountdown >= 0)
    {
        audioCountdown -= static_cast<int32_t>(run);
        if (audioCountdown == 0)
            demuxState = lengthByte;
    }
    return true;
}

void OCHttpShoutcast::readLengthByte(const char*& data, size_t& remaining)
{
    metadataRemaining = static_cast<unsigned char>(*data) * metadataLengthUnit;
    metadataBuffer.clear();
    ++data;
    --remaining;
    // An empty block carries no metadata: the next audio period starts at once.
    if (metadataRemaining == 0)
        startAudioPeriod();
    else
        demuxState = metadataBlock;
}

bool OCHttpShoutcast::collectMetadata(const char*& data, size_t& remaining)
{
    const size_t part = static_cast<size_t>(std::min<uint64_t>(metadataRemaining, remaining));
    metadataBuffer.insert(metadataBuffer.end(), data, data + part);
    metadataRemaining -= part;
    data += part;
    remaining -= part;
    if (metadataRemaining != 0)
        return true;
    startAudioPeriod();
    // The padding goes first: FromData keeps NULs when it reads the bytes as Latin-1.
    size_t length = metadataBuffer.size();
    while (length > 0 && metadataBuffer[length - 1] == '\0')
        --length;
    metadata = StringUtils::FromData(metadataBuffer.data(), length, "");
    ParseMetadata();
    return ParsedMetadataReceivedImpl();
}

void OCHttpShoutcast::startAudioPeriod()
{
    demuxState = audio;
    audioCountdown = static_cast<int32_t>(metaint);
}

void OCHttpShoutcast::rethrowHookFailure()
{
    if (hookFailure == nullptr)
        return;
    std::exception_ptr failure = hookFailure;
    hookFailure = nullptr;
    std::rethrow_exception(failure);
}

} // namespace oc
