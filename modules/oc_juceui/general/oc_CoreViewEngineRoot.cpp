#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_LibraryView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

namespace oc
{

// Kept apart so that a program handing in its own engine root does not need the real one linked.
CoreView::CoreView(juce::ApplicationCommandManager* commandManager) : CoreView(commandManager, &IOVCore::New) {}

} // namespace oc
