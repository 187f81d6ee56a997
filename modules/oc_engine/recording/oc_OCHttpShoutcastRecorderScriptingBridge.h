#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

#include <memory>
#include <string>

namespace oc
{

// The script module "recorder": a station's recorder script reads and corrects the parsed metadata, reads
// the labels of the current track, can mark it for deletion, and subscribes to the recorder's events
// through recorder.on(name), the event channels of the module "radio". The recorder binds itself to the
// module object as its native instance.
class OCHttpShoutcastRecorderScriptingBridge : public JavaScriptModule
{
public:
    // Registers the module under "recorder"; called once by the engine's global initialisation.
    static void Register();
    static std::unique_ptr<JavaScriptModule> Create();

    std::string id() const override;
    bool loadCModule(duk_context* context) override;
    bool loadEcmaScriptModule(duk_context* context) override;

private:
    static std::string m_id;
};

} // namespace oc
