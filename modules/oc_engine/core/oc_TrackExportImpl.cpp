/*
 * Exports a list of recorded tracks one by one, with currentIndex as the cursor. For the current
 * track, exportTrack builds the target path from the template, settles a conflict with an existing
 * file, has the audio transcoded into a temporary file beside the target, tags that file and moves
 * it into place. Only then is the result offered to the Music app and the track marked as exported
 * in the library. The cursor moves only through next(), so a track that came back as targetExists
 * can be tried again with another choice. The inFolder flags remember per position which tracks
 * have their file.
 */
#include "oc_engine/core/oc_TrackExportImpl.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/audio/oc_ITranscoder.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_engine/core/oc_ExportTags.h"
#include "oc_engine/core/oc_MusicBridge.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace oc
{

namespace
{

// The error code of the Music app step that becomes musicAppRefused rather than failed.
constexpr int musicAppNotPermittedCode = -1743;
// Linux file systems keep at most this many bytes in one name.
constexpr size_t maxNameBytes = 255;

// The parts of a template: sub-folders and the texts of the file name.
enum class NamePart
{
    artistTitle,
    artistAlbumTitle,
    title,
    albumTitle,
};

// Numbers without a case, which are 0, 2, 5 and 9 within the template range, give artist and
// title. The track number and the sub-folders are chosen elsewhere by the same template number, so
// 2 differs from 0 only by its number prefix and 9 from 5 only by its album folder.
NamePart namePartOf(int filenameTemplate)
{
    switch (filenameTemplate)
    {
    case 1:
    case 3:
    case 7:
    case 10:
        return NamePart::artistAlbumTitle;
    case 4:
    case 8:
        return NamePart::title;
    case 6:
        return NamePart::albumTitle;
    default:
        return NamePart::artistTitle;
    }
}

// A legal folder or file name part; "." and ".." would leave the folder and count as empty.
std::string legalPart(const std::string& text)
{
    std::string legal = File::createLegalFileName(text);
    return legal == "." || legal == ".." ? std::string() : legal;
}

// Turns the 0-based index into at least three digits: 0 gives "001", 41 gives "042", and 1233
// gives "1234" uncut.
std::string paddedNumber(int index)
{
    std::string number = std::to_string(index + 1);
    if (number.size() < 3)
        number.insert(0, 3 - number.size(), '0');
    return number;
}

void appendSeparatorIf(std::string& name, bool condition)
{
    if (condition)
        name += " - ";
}

// Template 3 at index 0 with all texts set gives "001 - Artist - Album - Title". Template 1 with
// an empty album gives "Artist - Title", since the separator before the album is added only when
// there is one.
std::string fileNameOf(int filenameTemplate, int index, const std::string& artist, const std::string& album,
                       const std::string& title)
{
    std::string name = filenameTemplate == 2 || filenameTemplate == 3 ? paddedNumber(index) : std::string();
    switch (namePartOf(filenameTemplate))
    {
    case NamePart::artistTitle:
        appendSeparatorIf(name, !name.empty());
        name += artist;
        appendSeparatorIf(name, !name.empty());
        name += title;
        break;
    case NamePart::artistAlbumTitle:
        appendSeparatorIf(name, !name.empty());
        name += artist;
        appendSeparatorIf(name, !name.empty() && !album.empty());
        name += album;
        appendSeparatorIf(name, !name.empty() && !title.empty());
        name += title;
        break;
    case NamePart::title:
        name += title;
        break;
    case NamePart::albumTitle:
        name += album;
        appendSeparatorIf(name, !name.empty() && !title.empty());
        name += title;
        break;
    }
    return name.empty() ? "Unkown Track" : name;
}

// The byte where the UTF-8 character holding byte cut starts.
size_t characterStart(const std::string& text, size_t cut)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. If a three-byte character fills bytes 249
    // to 251, a cut at 251 steps back twice to 249. A cut at the end of the text needs no step.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// base followed by suffix (the extension, maybe a duplicate counter before it), with base cut short so that the
// whole fits into one name; the cut never splits a UTF-8 character.
std::string fittedName(const std::string& base, const std::string& suffix)
{
    if (base.size() + suffix.size() <= maxNameBytes)
        return base + suffix;
    // Lengths are bytes, not characters. With the suffix ".mp3" the base keeps at most 251 bytes;
    // with " (1).mp3" it keeps at most 247.
    const size_t room = suffix.size() < maxNameBytes ? maxNameBytes - suffix.size() : 0;
    return base.substr(0, characterStart(base, room)) + suffix;
}

// The target itself when it is free, else the first free "name (n).ext" beside it, each fitted into one name.
File uniqueTarget(const File& target)
{
    const std::string base = target.getFileNameWithoutExtension();
    const std::string extension = target.getFileExtension();
    File file = target;
    // The counter is part of the suffix, so a long base is cut to make room for it and the names
    // tried stay different: with "Song.mp3" taken, "Song (1).mp3" is tried, then "Song (2).mp3".
    for (int n = 1; file.exists(); ++n)
        file = target.getSiblingFile(fittedName(base, " (" + std::to_string(n) + ")" + extension));
    return file;
}

std::string extensionOf(const std::string& contentType)
{
    const FeedFormat::FeedFormatType type = FeedFormat::GetType(contentType);
    // AAC exports are named as MP4 files, which matches tag(): it writes MP4 tags for that type.
    return type == FeedFormat::AAC ? ".m4a" : FeedFormat::GetFileExtension(type);
}

// Goes into the named sub-folder, made when missing, unless a plain file has that name.
File enterSubFolder(const File& folder, const std::string& name)
{
    if (name.empty())
        return folder;
    const File child = folder.getChildFile(name);
    if (!child.isDirectory())
        child.createDirectory();
    // Where a plain file holds the name, the tracks go into the parent folder instead. An empty
    // name, as from a missing artist, adds no level at all.
    return child.existsAsFile() ? folder : child;
}

std::string contentTypeOfImage(const std::string& extension)
{
    if (extension == ".jpg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    return {};
}

std::string readBytes(const File& file)
{
    std::ifstream in(file.getFullPathName(), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::string commentOf(const ITrackMedia& media)
{
    std::string comment;
    if (!media.getComments().empty())
        comment = media.getComments() + "\r\n";
    const std::string homePage = HttpUtils::HomePageUrl("en");
    comment += "Recorded using Orvane Internet Radio Player " + (homePage.empty() ? "" : "(" + homePage + ") ");
    if (!media.getFeedName().empty())
        comment += "from " + media.getFeedName() + " ";
    if (!media.getFeedHomepage().empty())
        comment += "(" + media.getFeedHomepage() + ") ";
    comment += "at " + StringUtils::GetDateTimeString(media.getCreated(), "en") + ".";
    return comment;
}

std::string genreNameOf(const ITrack& track)
{
    if (track.getGenre() < 0)
        return {};
    for (const auto& [name, number] : track.getGenreList())
        if (number == track.getGenre())
            return name;
    return {};
}

// A fresh name in the target's folder for the file while it is being written.
File temporaryFileFor(const File& target)
{
    // Lying beside the target, it reaches its final name by a move within one folder. It takes
    // over the target's extension, so the transcoder is given a path of the same type as the
    // finished file.
    return FileUtils::UniquifyPath(
        target.getSiblingFile(".export-" + FileUtils::UniqueBaseName() + target.getFileExtension()).getFullPathName());
}

} // namespace

ReferenceCountedObjectPtr<TrackExport> TrackExport::New(ReferenceCountedObjectPtr<ILibrary> library,
                                                        const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                        bool addToMusicApp, std::string playlistName,
                                                        bool keepInFolder, File exportFolder, int filenameTemplate,
                                                        bool addTag, bool addCover)
{
    return new TrackExportImpl(std::move(library), refs, addToMusicApp, std::move(playlistName), keepInFolder,
                               std::move(exportFolder), filenameTemplate, addTag, addCover);
}

File TrackExport::getExportFilename(const File& exportFolder, int filenameTemplate,
                                    ReferenceCountedObjectPtr<ITrackRef> ref, int index)
{
    // A relative folder is refused before any folder is created; exportTrack treats the empty file
    // as a failure.
    if (!File::isAbsolutePath(exportFolder.getFullPathName()))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "TrackExport: the export folder \"%s\" is no absolute path",
                                   exportFolder.getFullPathName().c_str());
        return {};
    }
    const std::string artist = legalPart(ref->getColumnString(TrackRefColumn::artist));
    const std::string album = legalPart(ref->getColumnString(TrackRefColumn::album));
    const std::string title = legalPart(ref->getColumnString(TrackRefColumn::title));

    const ReferenceCountedObjectPtr<ITrackMedia> media = ref->getITrackMedia();
    // Each part is capped, the whole name is not: the parts together may exceed what the file system keeps.
    std::string name = fittedName(fileNameOf(filenameTemplate, index, artist, album, title),
                                  extensionOf(media ? media->getContentType() : std::string()));
    if (name[0] == '.')
        name.erase(0, 1);

    File folder = exportFolder;
    if (!folder.isDirectory())
        folder.createDirectory();
    // Templates 4 to 10 add an artist folder and 8 to 10 an album folder inside it: template 8
    // gives "Artist/Album/Title.mp3" for a track with the extension ".mp3".
    if (filenameTemplate >= 4 && filenameTemplate <= 10)
        folder = enterSubFolder(folder, artist);
    if (filenameTemplate >= 8 && filenameTemplate <= 10)
        folder = enterSubFolder(folder, album);
    return folder.getChildFile(name);
}

TrackExportImpl::TrackExportImpl(ReferenceCountedObjectPtr<ILibrary> library,
                                 const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, bool addToMusicApp,
                                 std::string playlistName, bool keepInFolder, File exportFolder, int filenameTemplate,
                                 bool addTag, bool addCover)
    : library(std::move(library)), refs(refs), addToMusicApp(addToMusicApp), playlistName(std::move(playlistName)),
      keepInFolder(keepInFolder), exportFolder(std::move(exportFolder)), filenameTemplate(filenameTemplate),
      addTag(addTag), addCover(addCover), currentIndex(refs.empty() ? -1 : 0), musicApp(std::make_unique<MusicApp>()),
      inFolder(refs.size(), false)
{
}

int TrackExportImpl::getExportedCount() const
{
    // Counts flags per list position instead of calls, so a track exported twice counts once.
    return static_cast<int>(std::count(inFolder.begin(), inFolder.end(), true));
}

ReferenceCountedObjectPtr<ITrackRef> TrackExportImpl::getCurrentTrackRef()
{
    if (currentIndex < 0 || currentIndex >= count())
        return nullptr;
    return refs[static_cast<size_t>(currentIndex)];
}

bool TrackExportImpl::next()
{
    // The index stops at the list's size however often this is called: with 3 tracks the calls
    // from index 0 return true, true, false, and false from then on. An empty list goes from -1 to
    // 0 and returns false.
    ++currentIndex;
    if (currentIndex >= count())
        currentIndex = count();
    return currentIndex >= 0 && currentIndex < count();
}

int TrackExportImpl::exportTrack(bool overwrite, bool keepBoth, bool keepExisting)
{
    const ReferenceCountedObjectPtr<ITrackRef> ref = getCurrentTrackRef();
    if (!ref)
        return failed;
    const ReferenceCountedObjectPtr<ITrackMedia> media = ref->getITrackMedia();
    // A skipped track reports done, so it does not look like an error, but its inFolder flag stays
    // false and the library is not told of an export.
    if (!media || media->getIsLiveStreaming() || !media->getWritingHasFinished())
        return done;

    File target = getExportFilename(exportFolder, filenameTemplate, ref, currentIndex);
    // Catches the empty file returned for a relative export folder as well as a path that leaves
    // the folder.
    if (target.getFullPathName().empty() || !target.isAChildOf(exportFolder))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "TrackExport: the target \"%s\" lies outside the export folder \"%s\"",
                                   target.getFullPathName().c_str(), exportFolder.getFullPathName().c_str());
        return failed;
    }

    overwrite = overwrite || overwriteForAll;
    keepBoth = keepBoth || keepBothForAll;
    keepExisting = keepExisting || keepExistingForAll;
    // Overwriting beats keeping both, and that beats keeping the existing file. With no choice
    // made, targetExists goes back and the cursor stays, so the caller can ask and call again with
    // a flag.
    if (target.existsAsFile() && !overwrite)
    {
        if (keepBoth)
            target = uniqueTarget(target);
        else if (keepExisting)
        {
            // Counts as exported, yet the kept file is neither given to the Music app nor marked
            // in the library by this call.
            inFolder[static_cast<size_t>(currentIndex)] = true;
            return done;
        }
        if (target.existsAsFile())
            return targetExists;
    }

    if (!writeTarget(*ref, *media, target))
        return failed;
    // Set before the Music app step, since the file is in the folder whatever the app answers.
    inFolder[static_cast<size_t>(currentIndex)] = true;

    const int result = addToMusicAppResult(target);
    if (result != done)
        return result;
    const ReferenceCountedObjectPtr<ITrack> track = ref->getITrack();
    // Reached only if the Music app step gave done, which includes the step not being asked for
    // and no app being found.
    if (library && track)
        library->setAlreadyExported({ track }, true);
    return done;
}

bool TrackExportImpl::writeTarget(const ITrackRef& ref, const ITrackMedia& media, const File& target)
{
    // The old file stays until the new one is complete.
    const File temporary = temporaryFileFor(target);
    ReferenceCountedObjectPtr<ITranscoder> transcoder = ITranscoder::New(
        media.getFile(), media.getInOffset(), media.getOutOffset(), media.getContentType(), temporary, 0, 0.0f, 0.0f);
    transcoder->transcode();
    if (!transcoder->getSuccess())
    {
        temporary.deleteFile();
        return false;
    }
    // Tagging works on the temporary file, so when it fails a file already at the target is
    // untouched and only the temporary one is deleted.
    if (addTag && !tag(ref, media, temporary))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "TrackExport: tagging \"%s\" failed",
                                   target.getFullPathName().c_str());
        temporary.deleteFile();
        return false;
    }
    if (!temporary.moveFileTo(target))
    {
        CTracer::Instance()->Write(CTracer::ERROR, "TrackExport: moving the export to \"%s\" failed",
                                   target.getFullPathName().c_str());
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool TrackExportImpl::tag(const ITrackRef& ref, const ITrackMedia& media, const File& file)
{
    ExportTags tags;
    tags.artist = ref.getColumnString(TrackRefColumn::artist);
    tags.album = ref.getColumnString(TrackRefColumn::album);
    tags.title = ref.getColumnString(TrackRefColumn::title);
    tags.comment = commentOf(media);
    const ReferenceCountedObjectPtr<ITrack> track = ref.getITrack();
    if (track)
    {
        tags.genre = track->getGenre();
        tags.genreName = genreNameOf(*track);
        tags.rating = track->getRating();
        tags.trackNumber = track->getTrackNumber();
        const ReferenceCountedObjectPtr<Album> album = track->getAlbum();
        if (album)
            tags.year = album->getYear();
        if (addCover && album)
        {
            const File cover = album->getNowPlayingImagePath();
            tags.coverContentType = contentTypeOfImage(cover.getFileExtension());
            // Without a file of a known image type the bytes stay empty, and tagging goes on
            // without a cover.
            if (cover.existsAsFile() && !tags.coverContentType.empty())
                tags.coverBytes = readBytes(cover);
        }
    }

    switch (FeedFormat::GetType(media.getContentType()))
    {
    case FeedFormat::MP3:
        return ExportTagWriter::writeID3v2(file, tags);
    case FeedFormat::AAC:
        return ExportTagWriter::writeMP4(file, tags);
    default:
        CTracer::Instance()->Write(CTracer::ERROR, "Tagging failed, unknown format %s", media.getContentType().c_str());
        // Returning true keeps the export of an unknown format, without tags; false would make
        // writeTarget delete it.
        return true;
    }
}

int TrackExportImpl::addToMusicAppResult(const File& target)
{
    // Once the app was not found, further tracks skip this step, so the warning below is written
    // at most once per job.
    if (!addToMusicApp || musicAppMissing)
        return done;
    musicApp->addTrack(target, keepInFolder, playlistName);
    const std::optional<platform::Error> error = musicApp->lastError();
    if (!error)
    {
        addedToMusicApp = true;
        return done;
    }
    if (error->code == ScriptingMusicBridge::applicationNotFoundCode)
    {
        // There is no Music app here: the files are exported all the same.
        CTracer::Instance()->Write(CTracer::WARNING, "TrackExport: %s; tracks are not added to the Music app",
                                   error->localizedDescription.c_str());
        musicAppMissing = true;
        return done;
    }
    return error->code == musicAppNotPermittedCode ? musicAppRefused : failed;
}

} // namespace oc
