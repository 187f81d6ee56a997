#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

namespace oc
{

// The script module "tracer": error(message), info(message) and debug(message), which call the
// native write(level, message) with the tracer levels 1, 4 and 5. write traces the message as one line
// (line breaks become blanks) at that level, held between ERROR and DEBUG.
class TracerScriptingBridge : public JavaScriptModule
{
public:
    static void Register();

    std::string id() const override;
    bool loadCModule(duk_context* context) override;
    bool loadEcmaScriptModule(duk_context* context) override;
};

} // namespace oc
