#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>
#include <string>

namespace oc
{

class CallQueue;

// The update checker: fetches the update feed, compares its version with the running one, downloads and
// checks the offered installer, and announces it for installation. Every step reaches the listeners as a
// state with the version, the installer file and a message.
class IAppUpdater : public ReferenceCountedObject
{
public:
    enum State : int32_t
    {
        NotChecked = 0,
        Checking = 1,
        UpdateAvailable = 2,        // newer version; its installer is not downloaded (or not valid)
        UpdateAvailableSkipped = 3, // as 2, but the version the user chose to skip
        UpToDate = 4,
        Downloading = 5,
        UpdateDownloaded = 6,        // newer version, installer downloaded and valid
        UpdateDownloadedSkipped = 7, // as 6, but the version the user chose to skip
        DownloadInvalid = 8,         // the installer failed the digest check
        Aborted = 9,
        Failed = 10,
    };

    class Listener
    {
    public:
        virtual void onAppUpdaterStatusChanged(IAppUpdater::State state, std::string version, File file,
                                               std::string message)
        {
        }
        virtual void onAppUpdaterInstallUpdate(IAppUpdater::State state, std::string version, File file,
                                               std::string message)
        {
        }
        // Bytes received so far and the total the server announced.
        virtual void onAppUpdaterDownloadProgressChanged(int64_t downloaded, int64_t total) {}

    protected:
        ~Listener() = default;
    };

    ~IAppUpdater() override = default;

    // Adds the listener and sends it alone the current state at once.
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // True when the last update prompt lies more than a day back (or there was none).
    virtual bool isAskUserPermitted() = 0;
    virtual void checkForUpdate() = 0;
    virtual void downloadAndValidateUpdate() = 0;
    // Announces the checked installer; nothing is installed or run.
    virtual void performUpdate() = 0;
    // Ends the worker after its queued work; a later operation makes a new one.
    virtual void stop() = 0;
};

} // namespace oc
