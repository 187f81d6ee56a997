#include "oc_FuzzInput.h"
#include "oc_FuzzTarget.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/string/oc_StringUtils.h"

// A metadata block's bytes as the ICY client decodes and splits them, then the recorder's cleaning of the
// titles (what its getSanitizedArtistTitleString calls). The first byte picks the charset and whether the
// station sends the title first.
OC_FUZZ_TARGET(icy_title)
{
    static const char* const charsets[] = { "", "UTF-8", "ISO-8859-1", "windows-1252" };
    oc::fuzz::FuzzInput input(data, size);
    const uint8_t switches = input.takeByte();
    const std::string bytes = input.rest();
    const std::string text = oc::StringUtils::FromData(bytes.data(), bytes.size(), charsets[switches % 4]);
    std::string artist;
    std::string title;
    std::string url;
    oc::StringUtils::parseShoutcastMetadata(text, (switches & 4) != 0, artist, title, url);
    oc::StringUtils::CleanedArtistTitleString(text);
    oc::StringUtils::CleanedArtistTitleString(artist);
    oc::StringUtils::CleanedArtistTitleString(title);
    oc::File::createLegalFileName(artist + " - " + title + ".mp3");
}
