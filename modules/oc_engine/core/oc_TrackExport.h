#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <string>
#include <vector>

namespace oc
{

class ILibrary;

// One export job: copies recorded tracks into tagged audio files of the export folder, one track per call,
// optionally adding each to a playlist of the Music app. No thread of its own and no locks: one thread at a
// time drives it.
class TrackExport : public ReferenceCountedObject
{
public:
    // Results of exportTrack.
    enum Result
    {
        failed = 0,
        musicAppRefused = 1, // the user did not let the program control the Music app
        targetExists = 2,
        done = 3, // exported, or skipped
    };

    static ReferenceCountedObjectPtr<TrackExport> New(ReferenceCountedObjectPtr<ILibrary> library,
                                                      const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                      bool addToMusicApp, std::string playlistName, bool keepInFolder,
                                                      File exportFolder, int filenameTemplate, bool addTag,
                                                      bool addCover);

    // The target path of the track at index (0-based) under the file-name template (0 to 10), creating the
    // folders on the way; the empty file when the export folder is no absolute path.
    static File getExportFilename(const File& exportFolder, int filenameTemplate, ReferenceCountedObjectPtr<ITrackRef> ref,
                                  int index);

    ~TrackExport() override = default;

    // Null outside the list.
    virtual ReferenceCountedObjectPtr<ITrackRef> getCurrentTrackRef() = 0;
    // -1 for an empty list; the list's size after the last.
    virtual int getCurrentIndex() const = 0;
    // True while the new index is inside the list.
    virtual bool next() = 0;
    virtual int count() = 0;
    // Exports the current track; each flag is or-ed with its "for all" flag. Does not move on.
    virtual int exportTrack(bool overwrite, bool keepBoth, bool keepExisting) = 0;
    virtual void setIgnoreErrorsForAll(bool ignore) = 0;
    virtual bool getIgnoreErrorsForAll() = 0;
    virtual void setOverwriteForAll(bool overwrite) = 0;
    virtual void setKeepExistingForAll(bool keepExisting) = 0;
    virtual void setKeepBothForAll(bool keepBoth) = 0;

    // How many tracks have their file in the export folder: written, or kept because the user chose to keep
    // the existing file. Tracks that were skipped (still recording, live, failed) do not count.
    virtual int getExportedCount() const = 0;
    // True once the Music app took an exported file into its playlist.
    virtual bool getAddedToMusicApp() const = 0;
};

} // namespace oc
