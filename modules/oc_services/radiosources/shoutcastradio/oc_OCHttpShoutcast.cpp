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
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <limits>

namespace oc
{

namespace
{
constexpr unsigned int timeoutSeconds = 10;
constexpr size_t simulateChunkSize = 4096;
constexpr uint64_t metadataLengthUnit = 16;
// The key every title block carries; audio of a stream with metadata never holds it.
constexpr char titleKey[] = "StreamTitle=";
constexpr size_t titleKeyLength = sizeof titleKey - 1;
// A length byte and all of the key but its last letter: the most a run can end in of a block's start.
constexpr size_t heldAudioMost = titleKeyLength;

// How many of the last bytes could start a block: a prefix of the key ending the text, and its length byte.
// Nothing is held for a run that ends in no letter of the key, so audio runs stay in place.
size_t blockStartLength(const std::string& tail)
{
    for (size_t n = std::min(tail.size(), titleKeyLength - 1); n > 0; --n)
        if (tail.compare(tail.size() - n, n, titleKey, n) == 0)
            return std::min(tail.size(), n + 1);
    return 0;
}

// A block as servers send it: fields "Name='value';" of text without control characters (a NUL of a broken
// title aside). Audio read as a block fails this at once.
bool isMetadataText(const char* data, size_t length)
{
    if (length == 0)
        return true;
    // Empty fields before the first are tolerated, as the title parser skips them.
    size_t start = 0;
    while (start < length && (data[start] == ';' || data[start] == ' '))
        ++start;
    size_t name = start;
    while (name < length && (std::isalpha(static_cast<unsigned char>(data[name])) != 0 || data[name] == '_'))
        ++name;
    if (name == start || name == length || data[name] != '=')
        return false;
    return std::none_of(data, data + length,
                        [](char c)
                        {
                            const auto byte = static_cast<unsigned char>(c);
                            return (byte < 0x20 && byte != '\t' && byte != '\0') || byte == 0x7f;
                        });
}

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
    setStallTimeoutMs(stallTimeoutMs);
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
    // Held bytes of a stream that simply ended were audio; after a hook refused, nothing more is passed.
    if (!refused && hookFailure == nullptr)
    {
        try
        {
            flushHeldAudio();
        }
        catch (...)
        {
            hookFailure = std::current_exception();
        }
    }
    heldAudio.clear();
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
        {
            refused = true;
            return stop;
        }
        dump(data, length);
        if (length == 0)
            return 0;
        if (demultiplex(data, length))
            return length;
        refused = true;
        return stop;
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
    if (!(audioCountdown < 0 ? ParsedWriteImpl(data, run) : passCheckedAudio(data, run)))
        return false;
    data += run;
    remaining -= run;
    if (audioCountdown >= 0)
    {
        audioCountdown -= static_cast<int32_t>(run);
        if (audioCountdown == 0)
        {
            demuxState = lengthByte;
            // The period ends where the interval says: what was held is audio.
            return flushHeldAudio();
        }
    }
    return true;
}

// A server or proxy that lost its interval puts a title block inside what the interval calls audio: the audio
// before its length byte is passed, the block never is, and the connection ends.
bool OCHttpShoutcast::passCheckedAudio(const char* data, size_t length)
{
    const std::string head = heldAudio + std::string(data, std::min(length, titleKeyLength));
    size_t at = head.find(titleKey);
    if (at == std::string::npos)
    {
        const void* found = memmem(data, length, titleKey, titleKeyLength);
        if (found != nullptr)
            at = heldAudio.size() + static_cast<size_t>(static_cast<const char*>(found) - data);
    }
    if (at != std::string::npos)
    {
        if (at > 1 && !passJoined(data, length, at - 1))
            return false;
        return endOutOfStep("a title block inside the audio");
    }
    const size_t joined = heldAudio.size() + length;
    std::string tail = heldAudio.substr(heldAudio.size() - std::min(heldAudio.size(), heldAudioMost)) +
                       std::string(data + length - std::min(length, heldAudioMost), std::min(length, heldAudioMost));
    tail = tail.substr(tail.size() - std::min(tail.size(), heldAudioMost));
    const size_t keep = blockStartLength(tail);
    return passJoined(data, length, joined - keep);
}

bool OCHttpShoutcast::passJoined(const char* data, size_t length, size_t count)
{
    const size_t fromHeld = std::min(count, heldAudio.size());
    const size_t fromData = count - fromHeld;
    const std::string passedHeld = heldAudio.substr(0, fromHeld);
    heldAudio = heldAudio.substr(fromHeld) + std::string(data + fromData, length - fromData);
    if (!passedHeld.empty() && !ParsedWriteImpl(passedHeld.data(), passedHeld.size()))
        return false;
    return fromData == 0 || ParsedWriteImpl(data, fromData);
}

bool OCHttpShoutcast::flushHeldAudio()
{
    if (heldAudio.empty())
        return true;
    const std::string held = std::move(heldAudio);
    heldAudio.clear();
    return ParsedWriteImpl(held.data(), held.size());
}

bool OCHttpShoutcast::endOutOfStep(const char* what)
{
    CTracer::Instance()->Write(CTracer::ERROR, "%s: the metadata interval is out of step (%s), reconnecting",
                               HttpUtils::RedactedUrl(getUrl()).c_str(), what);
    brokenMetadata = true;
    heldAudio.clear();
    return false;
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
    if (!isMetadataText(metadataBuffer.data(), length))
        return endOutOfStep("a block that is no metadata");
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
