#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "support/oc_TempHome.h"

#include <filesystem>

namespace oc::test
{

// Recordings of a live server go to a storage folder in a home of the test's own, none removed for being
// partial or short; the program's storage folder comes back on restore() or at the end.
class RecorderStorage
{
public:
    RecorderStorage() : storage(ownHome.home() / "storage"), previous(SystemInfo::getStorageDirectory())
    {
        std::filesystem::create_directories(storage);
        SystemInfo::setStorageDirectory(File(storage.string()));
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        TracerScriptingBridge::Register();
        OCHttpShoutcastRecorderScriptingBridge::Register();
    }
    ~RecorderStorage() { restore(); }
    RecorderStorage(const RecorderStorage&) = delete;
    RecorderStorage& operator=(const RecorderStorage&) = delete;

    const std::filesystem::path& folder() const { return storage; }

    void restore()
    {
        if (restored)
            return;
        restored = true;
        SystemInfo::setStorageDirectory(previous);
    }

private:
    TempHome ownHome;
    std::filesystem::path storage;
    File previous;
    bool restored = false;
};

} // namespace oc::test
