#pragma once

#include "oc_engine/core/oc_MusicApp.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <memory>

namespace oc
{

class ITrackMedia;

class TrackExportImpl : public TrackExport
{
public:
    TrackExportImpl(ReferenceCountedObjectPtr<ILibrary> library,
                    const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, bool addToMusicApp,
                    std::string playlistName, bool keepInFolder, File exportFolder, int filenameTemplate, bool addTag,
                    bool addCover);

    ReferenceCountedObjectPtr<ITrackRef> getCurrentTrackRef() override;
    int getCurrentIndex() const override { return currentIndex; }
    bool next() override;
    int count() override { return static_cast<int>(refs.size()); }
    int exportTrack(bool overwrite, bool keepBoth, bool keepExisting) override;
    void setIgnoreErrorsForAll(bool ignore) override { ignoreErrorsForAll = ignore; }
    bool getIgnoreErrorsForAll() override { return ignoreErrorsForAll; }
    void setOverwriteForAll(bool overwrite) override { overwriteForAll = overwrite; }
    void setKeepExistingForAll(bool keepExisting) override { keepExistingForAll = keepExisting; }
    void setKeepBothForAll(bool keepBoth) override { keepBothForAll = keepBoth; }
    int getExportedCount() const override;
    bool getAddedToMusicApp() const override { return addedToMusicApp; }

private:
    ReferenceCountedObjectPtr<ILibrary> library;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    bool addToMusicApp;
    std::string playlistName;
    bool keepInFolder;
    File exportFolder;
    int filenameTemplate;
    bool addTag;
    bool addCover;
    int currentIndex;
    bool ignoreErrorsForAll = false;
    bool overwriteForAll = false;
    bool keepExistingForAll = false;
    bool keepBothForAll = false;
    std::unique_ptr<MusicApp> musicApp;
    // Set once the Music app turned out to be missing: the job goes on without it.
    bool musicAppMissing = false;
    bool addedToMusicApp = false;
    // Per track: its file is in the export folder.
    std::vector<bool> inFolder;

    // Converts and tags the track into a temporary file beside the target, then puts it in place.
    bool writeTarget(const ITrackRef& ref, const ITrackMedia& media, const File& target);
    bool tag(const ITrackRef& ref, const ITrackMedia& media, const File& file);
    // The result after the Music app was asked to add the file; done when it need not or could not be asked.
    int addToMusicAppResult(const File& target);
};

} // namespace oc
