/*
 * Writes one set of export tags into an MPEG or MP4 file through TagLib. Both writers open the
 * file, give up when it is not usable, fill the shared fields through writeCommonFields, add
 * genre, rating and cover in the form used for their format, and save. A field without a value
 * leaves what the file already holds, except for the comment. No state is kept between calls.
 */
#include "oc_engine/core/oc_ExportTags.h"

#include "oc_basics/files/oc_File.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>

namespace oc
{

namespace
{

TagLib::String utf8(const std::string& text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

TagLib::ByteVector bytesOf(const std::string& data)
{
    return TagLib::ByteVector(data.data(), static_cast<unsigned int>(data.size()));
}

// Null when the tag has no frame of this id, and also when the first one is of another class than
// FrameType; firstOrNewFrame adds a frame in both cases.
template <typename FrameType> FrameType* firstFrame(TagLib::ID3v2::Tag& tag, const char* id)
{
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
    return frames.isEmpty() ? nullptr : dynamic_cast<FrameType*>(frames.front());
}

template <typename FrameType> FrameType& firstOrNewFrame(TagLib::ID3v2::Tag& tag, const char* id)
{
    if (FrameType* frame = firstFrame<FrameType>(tag, id))
        return *frame;
    auto* frame = new FrameType();
    // The tag owns the frame from here on, so it must not be deleted by the caller.
    tag.addFrame(frame);
    return *frame;
}

// The fields every tag format shares; a year or track number of 0 writes nothing.
void writeCommonFields(TagLib::Tag& tag, const ExportTags& tags)
{
    if (!tags.artist.empty())
        tag.setArtist(utf8(tags.artist));
    if (!tags.album.empty())
        tag.setAlbum(utf8(tags.album));
    if (!tags.title.empty())
        tag.setTitle(utf8(tags.title));
    if (tags.year > 0)
        tag.setYear(static_cast<unsigned int>(tags.year));
    if (tags.trackNumber > 0)
        tag.setTrack(static_cast<unsigned int>(tags.trackNumber));
    // Written without a check, so an empty comment replaces the one in the file.
    tag.setComment(utf8(tags.comment));
}

} // namespace

// Everything outside 1 to 4 gives 255, even 0, so writeID3v2 must ask only for ratings above 0.
int ExportTagWriter::popularimeterRating(int32_t rating)
{
    switch (rating)
    {
    case 1:
        return 1;
    case 2:
        return 64;
    case 3:
        return 128;
    case 4:
        return 196;
    default:
        return 255;
    }
}

bool ExportTagWriter::writeID3v2(const File& file, const ExportTags& tags)
{
    TagLib::MPEG::File mpeg(file.getFullPathName().c_str(), false);
    // A file without a single MPEG frame is no MP3, whatever its content type said.
    if (!mpeg.isValid() || mpeg.firstFrameOffset() < 0)
        return false;
    TagLib::ID3v2::Tag* tag = mpeg.ID3v2Tag(true);
    writeCommonFields(*tag, tags);
    // Genre 0 is a valid number, so only negative ones are skipped; 17 is written as the text
    // "(17)".
    if (tags.genre >= 0)
        tag->setGenre(utf8("(" + std::to_string(tags.genre) + ")"));
    if (tags.rating > 0)
        firstOrNewFrame<TagLib::ID3v2::PopularimeterFrame>(*tag, "POPM").setRating(popularimeterRating(tags.rating));
    if (!tags.coverBytes.empty())
    {
        // An existing first picture frame is reused and keeps its picture type and description.
        auto& picture = firstOrNewFrame<TagLib::ID3v2::AttachedPictureFrame>(*tag, "APIC");
        picture.setMimeType(utf8(tags.coverContentType));
        picture.setPicture(bytesOf(tags.coverBytes));
    }
    // StripNone keeps the file's other tags, and DoNotDuplicate stops TagLib from copying fields
    // between ID3v1 and ID3v2.
    return mpeg.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}

bool ExportTagWriter::writeMP4(const File& file, const ExportTags& tags)
{
    TagLib::MP4::File mp4(file.getFullPathName().c_str(), false);
    if (!mp4.isValid() || mp4.tag() == nullptr)
        return false;
    TagLib::MP4::Tag* tag = mp4.tag();
    writeCommonFields(*tag, tags);
    if (!tags.genreName.empty())
        tag->setGenre(utf8(tags.genreName));
    // Each rating step counts 20: 3 becomes 60 and 5 becomes 100.
    if (tags.rating > 0)
        tag->setItem("rate", TagLib::MP4::Item(static_cast<int>(tags.rating * 20)));
    if (!tags.coverBytes.empty())
    {
        const auto format =
            tags.coverContentType == "image/jpeg" ? TagLib::MP4::CoverArt::JPEG : TagLib::MP4::CoverArt::PNG;
        // The new list holds one cover and replaces all the covers the file had.
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(format, bytesOf(tags.coverBytes)));
        tag->setItem("covr", TagLib::MP4::Item(covers));
        if (!mp4.save())
            return false;
    }
    return mp4.save();
}

} // namespace oc
