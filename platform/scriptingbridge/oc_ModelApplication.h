#pragma once

#include "scriptingbridge/oc_ScriptingBridge.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oc::platform::sb
{

// An in-process music application for tests: one library source ('kLib') with user playlists. Added files
// stay where they are, or are copied into the media folder when one is set.
class ModelApplication : public Application
{
public:
    struct Added
    {
        std::string path;     // the file that was added
        std::string location; // where the application keeps it
        std::string playlist;
    };

    ModelApplication();
    ~ModelApplication() override;

    // Behaviour; set before use.
    void copyIntoMediaFolder(const std::string& folder) { mediaFolder = folder; }
    // Every event fails with this error from now on.
    void refuseEvents(const Error& error) { refusal = error; }
    void removeLibrary() { hasLibrary = false; }
    // The next `count` adds give a track with an error of its own and add nothing.
    void failNextAdds(int count) { failingAdds = count; }
    // The next `count` adds give a track that does not exist and add nothing.
    void loseNextAdds(int count) { lostAdds = count; }
    // Making user playlists fails.
    void refusePlaylists() { playlistsRefused = true; }

    // What happened.
    const std::vector<Added>& added() const { return addedFiles; }
    const std::vector<std::string>& playlistNames() const;
    int playlistsMade() const { return madeCount; }
    int failedEvents() const { return failedCount; }

    void setDelegate(ApplicationDelegate* delegate) override { applicationDelegate = delegate; }
    std::vector<std::shared_ptr<Source>> sources() override;
    std::shared_ptr<Object> makeObject(const std::string& scriptingClass,
                                       const std::map<std::string, std::string>& properties) override;
    std::shared_ptr<Track> add(const std::vector<std::string>& fileUrls,
                               const std::shared_ptr<Playlist>& playlist) override;

    // True when the event may go ahead; otherwise the delegate has been told.
    bool event();

private:
    class LibrarySource;
    class UserPlaylists;

    std::shared_ptr<LibrarySource> library;
    ApplicationDelegate* applicationDelegate = nullptr;
    std::optional<Error> refusal;
    std::string mediaFolder;
    bool hasLibrary = true;
    bool playlistsRefused = false;
    int failingAdds = 0;
    int lostAdds = 0;
    int madeCount = 0;
    int failedCount = 0;
    std::vector<Added> addedFiles;

    std::string keep(const std::string& path);
};

} // namespace oc::platform::sb
