/*
 * Sets up and tears down what the whole process shares: the decoders, the UUID generator, the
 * scripting bridges and the lookup factory.
 */
#include "oc_engine/core/oc_IOVCore.h"

#include "oc_basics/memory/oc_DeletedAtShutdown.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_basics/string/oc_Uuid.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_data/general/oc_TrackScriptingBridge.h"
#include "oc_engine/library/oc_LibraryScriptingBridge.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_services/serverlookup/oc_LookupNodeData.h"

namespace oc
{

void IOVCore::GlobalInit()
{
    Decoder::InitDecoders();
    UuidGenerator::Init();
    TracerScriptingBridge::Register();
    LibraryScriptingBridge::Register();
    TrackScriptingBridge::Register();
    OCHttpShoutcastRecorderScriptingBridge::Register();
    // The node data factory builds the browse lookups of stored and served trees through this.
    installLookupNodeData();
}

void IOVCore::GlobalShutdown()
{
    // Shutdown runs in the reverse of the set-up order: objects registered for deletion go first,
    // so their destructors can still use UUIDs and decoders.
    DeletedAtShutdown::deleteAll();
    UuidGenerator::Cleanup();
    Decoder::CleanupDecoders();
}

} // namespace oc
