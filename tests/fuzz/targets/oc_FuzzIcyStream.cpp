#include "oc_FuzzCheck.h"
#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"

#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

namespace
{
// The ICY client as libcurl drives it, with hooks that only count what the demultiplexer hands on.
class FuzzedIcyClient : public oc::OCHttpShoutcast
{
public:
    void headerLine(const std::string& line) { parseHeaderLine(line); }
    size_t body(const char* data, size_t size) { return writeImpl(data, 1, size); }
    void finish() { finishedImpl(); }

    size_t audioBytes = 0;
    size_t metadataBlocks = 0;

protected:
    void ParsedStartingImpl() override {}
    bool ParsedConnectedImpl() override { return true; }
    bool ParsedWriteImpl(const char* data, size_t length) override
    {
        audioBytes += length;
        return true;
    }
    bool ParsedMetadataReceivedImpl() override
    {
        ++metadataBlocks;
        return true;
    }
    bool ParsedFinishedImpl() override { return true; }
};
} // namespace

// The header lines up to an empty one, a byte of switches (title first, chunk size), then the body.
OC_FUZZ_TARGET(icy_stream)
{
    oc::fuzz::FuzzInput input(data, size);
    FuzzedIcyClient client;
    for (std::string line = input.takeLine(); !line.empty() && line != "\r"; line = input.takeLine())
        client.headerLine(line + "\r\n");
    const uint8_t switches = input.takeByte();
    client.SetArtistTitleMetadataInverted((switches & 1) != 0);
    const size_t chunk = 1 + (switches >> 1) * 37u;
    const std::string body = input.rest();
    for (size_t offset = 0; offset < body.size(); offset += chunk)
    {
        const size_t length = std::min(chunk, body.size() - offset);
        // A block that is no metadata ends the connection; nothing is read after it.
        if (client.body(body.data() + offset, length) != length)
        {
            OC_FUZZ_CHECK(client.endedByBrokenMetadata());
            break;
        }
    }
    client.finish();
    // Audio never includes a length byte or metadata; without a usable interval all of it is audio.
    OC_FUZZ_CHECK(client.audioBytes + client.metadataBlocks * 2 <= body.size());
    const int64_t metaint = client.IcyMetaint();
    if ((metaint <= 0 || metaint > INT32_MAX) && !client.endedByBrokenMetadata())
        OC_FUZZ_CHECK(client.audioBytes == body.size());
    client.IcyName();
    client.IcyBr();
    client.Format();
}
