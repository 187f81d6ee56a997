#pragma once

#include <cstdint>
#include <string>

namespace oc
{

class File;

// What an exported file is tagged with; texts are UTF-8.
struct ExportTags
{
    std::string artist;
    std::string album;
    std::string title;
    int32_t year = 0;        // 0 for none
    int32_t trackNumber = 0; // 0 for none
    int32_t genre = -1;    // ID3v1 number, negative for none
    std::string genreName; // empty for none
    int32_t rating = 0;    // 0 for none
    std::string comment;
    std::string coverBytes; // empty for no cover
    std::string coverContentType;
};

// Writes the tags into a file with TagLib; false when the file cannot be read as that format or not saved.
class ExportTagWriter
{
public:
    // An ID3v2 tag on an MPEG file (created when missing; other tags are left alone).
    static bool writeID3v2(const File& file, const ExportTags& tags);
    // The MP4 tag of an MP4 file.
    static bool writeMP4(const File& file, const ExportTags& tags);
    // The popularimeter value of a rating of 1 to 5 (and above).
    static int popularimeterRating(int32_t rating);
};

} // namespace oc
