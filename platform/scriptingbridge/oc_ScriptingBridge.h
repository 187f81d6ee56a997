#pragma once

#include "foundation/oc_Error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oc::platform::sb
{

constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Told of every event of the application that failed; the call that sent it then gives an empty result.
class ApplicationDelegate
{
public:
    virtual void eventDidFail(const Error& error) = 0;

protected:
    ~ApplicationDelegate() = default;
};

class Object
{
public:
    virtual ~Object() = default;
    virtual bool exists() const = 0;
};

class Track : public Object
{
public:
    // The path of the file the application plays for the track.
    virtual std::string location() const = 0;
    // The track's own error, when adding it went wrong.
    virtual std::optional<Error> lastError() const = 0;
};

class Playlist : public Object
{
public:
    virtual std::string name() const = 0;
};

class PlaylistList
{
public:
    virtual ~PlaylistList() = default;
    // Null when there is none of that name.
    virtual std::shared_ptr<Playlist> objectWithName(const std::string& name) = 0;
    virtual void addObject(const std::shared_ptr<Object>& playlist) = 0;
};

class Source : public Object
{
public:
    virtual uint32_t kind() const = 0;
    virtual std::shared_ptr<PlaylistList> userPlaylists() = 0;
};

class Application
{
public:
    virtual ~Application() = default;

    // Null when no application of that identifier is there.
    static std::shared_ptr<Application> withBundleIdentifier(const std::string& bundleIdentifier);
    // Test interface: makes the application reachable under the identifier, or removes it (null).
    static void install(const std::string& bundleIdentifier, std::shared_ptr<Application> application);
    static void uninstallAll();

    virtual void setDelegate(ApplicationDelegate* delegate) = 0;
    virtual std::vector<std::shared_ptr<Source>> sources() = 0;
    // A new object of the scripting class, not yet in any element list; null for an unknown class.
    virtual std::shared_ptr<Object> makeObject(const std::string& scriptingClass,
                                               const std::map<std::string, std::string>& properties) = 0;
    virtual std::shared_ptr<Track> add(const std::vector<std::string>& fileUrls,
                                       const std::shared_ptr<Playlist>& playlist) = 0;
};

std::string fileURLWithPath(const std::string& path);
// Empty for anything but a "file://" URL.
std::string pathOfFileURL(const std::string& url);

} // namespace oc::platform::sb
