/*
 * Simulates a scriptable music application in memory, with failures that can be switched on
 * beforehand. A caller takes the library from sources(), finds or makes a playlist, puts it in the
 * list with addObject, and only then passes it to add(). Calls that stand for an event to the
 * application go through event() first; when that refuses, they give an empty result. The library
 * and its list hold a plain reference to the application, so it must outlive them.
 */
#include "scriptingbridge/oc_ModelApplication.h"

#include <filesystem>
#include <system_error>

namespace oc::platform::sb
{

namespace
{

class ModelPlaylist : public Playlist
{
public:
    explicit ModelPlaylist(std::string name) : playlistName(std::move(name)) {}
    bool exists() const override { return inList; }
    std::string name() const override { return playlistName; }

    // Set by addObject; until then exists() is false and add() turns the playlist away.
    bool inList = false;

private:
    std::string playlistName;
};

class ModelTrack : public Track
{
public:
    ModelTrack(bool present, std::string where, std::optional<Error> error)
        : present(present), where(std::move(where)), error(std::move(error))
    {
    }
    bool exists() const override { return present; }
    std::string location() const override { return where; }
    std::optional<Error> lastError() const override { return error; }

private:
    bool present;
    std::string where;
    std::optional<Error> error;
};

} // namespace

class ModelApplication::UserPlaylists : public PlaylistList
{
public:
    explicit UserPlaylists(ModelApplication& owner) : owner(owner) {}

    std::shared_ptr<Playlist> objectWithName(const std::string& name) override
    {
        if (!owner.event())
            return nullptr;
        // Distinct playlists may share a name; the one listed first is found.
        for (const auto& playlist : playlists)
            if (playlist->name() == name)
                return playlist;
        return nullptr;
    }

    void addObject(const std::shared_ptr<Object>& object) override
    {
        auto playlist = std::dynamic_pointer_cast<ModelPlaylist>(object);
        // The event comes first in the test, so a refused call is counted and reported even when
        // the object is null or already listed.
        if (!owner.event() || !playlist || playlist->inList)
            return;
        playlist->inList = true;
        playlists.push_back(playlist);
        names.push_back(playlist->name());
    }

    std::vector<std::shared_ptr<ModelPlaylist>> playlists;
    // Kept in step with playlists, so that playlistNames() can return a reference instead of
    // building a vector.
    std::vector<std::string> names;

private:
    ModelApplication& owner;
};

class ModelApplication::LibrarySource : public Source
{
public:
    explicit LibrarySource(ModelApplication& owner) : owner(owner), lists(std::make_shared<UserPlaylists>(owner)) {}

    bool exists() const override { return true; }
    uint32_t kind() const override { return fourCharCode("kLib"); }
    std::shared_ptr<PlaylistList> userPlaylists() override { return owner.event() ? lists : nullptr; }

    ModelApplication& owner;
    std::shared_ptr<UserPlaylists> lists;
};

ModelApplication::ModelApplication() : library(std::make_shared<LibrarySource>(*this)) {}

ModelApplication::~ModelApplication() = default;

const std::vector<std::string>& ModelApplication::playlistNames() const
{
    // Read straight from the list and not through userPlaylists(), so looking at the names sends
    // no event.
    return library->lists->names;
}

bool ModelApplication::event()
{
    if (!refusal)
        return true;
    // Counted before the delegate is told, so failedEvents() already includes this failure inside
    // eventDidFail, and also counts when no delegate is set.
    ++failedCount;
    if (applicationDelegate != nullptr)
        applicationDelegate->eventDidFail(*refusal);
    return false;
}

std::vector<std::shared_ptr<Source>> ModelApplication::sources()
{
    if (!event() || !hasLibrary)
        return {};
    return { library };
}

std::shared_ptr<Object> ModelApplication::makeObject(const std::string& scriptingClass,
                                                     const std::map<std::string, std::string>& properties)
{
    if (!event() || scriptingClass != "user playlist" || playlistsRefused)
        return nullptr;
    const auto name = properties.find("name");
    // Counts playlists made, not listed: one that never reaches addObject raises playlistsMade()
    // but leaves playlistNames() as it was.
    ++madeCount;
    return std::make_shared<ModelPlaylist>(name == properties.end() ? std::string() : name->second);
}

std::string ModelApplication::keep(const std::string& path)
{
    if (mediaFolder.empty())
        return path;
    const std::filesystem::path copy = std::filesystem::path(mediaFolder) / std::filesystem::path(path).filename();
    std::error_code error;
    std::filesystem::create_directories(mediaFolder, error);
    // The copy alone decides the result, because copy_file resets the error left by
    // create_directories. Files with the same file name share one place in the folder, where the
    // later replaces the earlier.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
    return error ? std::string() : copy.string();
}

std::shared_ptr<Track> ModelApplication::add(const std::vector<std::string>& fileUrls,
                                             const std::shared_ptr<Playlist>& playlist)
{
    if (!event() || fileUrls.size() != 1 || !playlist || !playlist->exists())
        return nullptr;
    // Failing adds are used up before lost ones: after failNextAdds(1) and loseNextAdds(1), the
    // first add gives a track with an error, the second a missing track without one, and the third
    // goes through.
    if (failingAdds > 0)
    {
        --failingAdds;
        return std::make_shared<ModelTrack>(false, "", Error { -54, "NSOSStatusErrorDomain", "The file is locked." });
    }
    if (lostAdds > 0)
    {
        --lostAdds;
        return std::make_shared<ModelTrack>(false, "", std::nullopt);
    }
    const std::string path = pathOfFileURL(fileUrls.front());
    const std::string location = keep(path);
    // Without a media folder keep() returns the path unchecked, so a missing file is caught here;
    // a failed copy shows as an empty location.
    if (location.empty() || !std::filesystem::exists(path))
        return std::make_shared<ModelTrack>(false, "", std::nullopt);
    addedFiles.push_back({ path, location, playlist->name() });
    return std::make_shared<ModelTrack>(true, location, std::nullopt);
}

} // namespace oc::platform::sb
