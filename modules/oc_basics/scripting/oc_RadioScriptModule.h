#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

namespace oc
{

// The script module "radio": a publish/subscribe hub with named channels, shared by all scripts of
// one engine. Registers itself during static initialisation.
//   var radio = require('radio');
//   radio('a').subscribe(f);  radio('a').broadcast(1, 2);  radio('a').unsubscribe(f);
class RadioScriptModule : public JavaScriptModule
{
public:
    static const std::string& registeredId();

    std::string id() const override { return registeredId(); }
    bool loadEcmaScriptModule(duk_context* context) override;
};

} // namespace oc
