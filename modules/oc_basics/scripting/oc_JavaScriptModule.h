#pragma once

#include <string>

typedef struct duk_hthread duk_context;

namespace oc
{

// A module that scripts load with require(id). Its native part (loadCModule) pushes the value that
// becomes module.exports; its script part (loadEcmaScriptModule) pushes source text that then runs
// with that exports object. Either part may be missing.
class JavaScriptModule
{
public:
    virtual ~JavaScriptModule() = default;

    virtual std::string id() const = 0;

    virtual bool loadCModule(duk_context* context) { return false; }
    virtual bool loadEcmaScriptModule(duk_context* context) { return false; }

    // The native object attached to the `this` of the native function being run
    // (JavaScriptEngine::attachNativeInstance). Raises a script error when there is none.
    static void* getNativeInstance(duk_context* context);

    // The hidden property that holds the native object; scripts cannot see it.
    static const char* const nativeInstanceKey;
};

} // namespace oc
