#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

#include <memory>
#include <string>

namespace oc
{

// The script module "library": library.on(name) is the event channel of the module "radio", so that
// scripts of the library's engine subscribe to its events, such as "TrackChanged". The native part is an
// empty object; the library binds itself to it as the native instance.
class LibraryScriptingBridge : public JavaScriptModule
{
public:
    // Registers the module under "library"; called once by the engine's global initialisation.
    static void Register();
    static std::unique_ptr<JavaScriptModule> Create();

    std::string id() const override;
    bool loadCModule(duk_context* context) override;
    bool loadEcmaScriptModule(duk_context* context) override;

    // The module id once registered, empty before.
    static std::string m_id;
};

} // namespace oc
