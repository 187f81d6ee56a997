#pragma once

#include "oc_core/io/oc_FeedFormat.h"

#include <cstdint>
#include <string>

namespace oc
{

// A stream's address and what is known of the stream itself: its feed format, bit rate and the ICY headers
// seen when it was probed. What a probe of an address makes; a station's stream adds what is stored of it.
class StreamDescription
{
public:
    const std::string& Url() const { return url; }
    void Url(const std::string& address) { url = address; }
    FeedFormat::FeedFormatType Format() const { return format; }
    void Format(FeedFormat::FeedFormatType type) { format = type; }
    // kbit/s.
    int32_t Bitrate() const { return bitrate; }
    void Bitrate(int32_t kbits) { bitrate = kbits; }
    // The ICY headers seen when the stream was probed; kept in memory only.
    const std::string& IcyName() const { return icyName; }
    void IcyName(const std::string& text) { icyName = text; }
    const std::string& IcyUrl() const { return icyUrl; }
    void IcyUrl(const std::string& text) { icyUrl = text; }
    const std::string& IcyGenre() const { return icyGenre; }
    void IcyGenre(const std::string& text) { icyGenre = text; }

    static constexpr FeedFormat::FeedFormatType defaultFormat = FeedFormat::MP3;

private:
    std::string url;
    FeedFormat::FeedFormatType format = defaultFormat;
    int32_t bitrate = 0;
    std::string icyName;
    std::string icyUrl;
    std::string icyGenre;
};

} // namespace oc
