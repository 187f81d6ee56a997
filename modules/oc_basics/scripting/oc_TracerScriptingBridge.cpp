/*
 * Lets scripts write to the tracer through the module "tracer". loadCModule supplies an object
 * with the native write, and the script part then adds error, info and debug to it, which call
 * this.write with a fixed level and so have to be called as methods of that object. Register has
 * to run before scripts require the module.
 */
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

#include <algorithm>
#include <string>

#include <duktape.h>

namespace oc
{

namespace
{
std::string& registeredId()
{
    static std::string id;
    return id;
}

// write(level, text): one trace line per call, whatever the script's text holds.
duk_ret_t write(duk_context* context)
{
    // A level that is not a number falls back to INFO; numbers out of range are clamped below.
    const int level = duk_is_number(context, 0) ? static_cast<int>(duk_get_int(context, 0)) : CTracer::INFO;
    std::string text = duk_safe_to_string(context, 1);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    const int bounded = std::clamp(level, static_cast<int>(CTracer::ERROR), static_cast<int>(CTracer::DEBUG_LEVEL));
    // The text goes in as an argument to "%s", so percent signs in it are not read as format
    // directives.
    CTracer::Instance()->Write(static_cast<CTracer::TraceLevel>(bounded), "%s", text.c_str());
    return 0;
}

const char* const tracerSource = "exports.error = function (message) { this.write(1, message); };\n"
                                 "exports.info = function (message) { this.write(4, message); };\n"
                                 "exports.debug = function (message) { this.write(5, message); };\n";
} // namespace

void TracerScriptingBridge::Register()
{
    registeredId() = JavaScriptModuleManager::Instance().Register(
        "tracer", [] { return std::make_unique<TracerScriptingBridge>(); });
}

std::string TracerScriptingBridge::id() const
{
    return registeredId();
}

bool TracerScriptingBridge::loadCModule(duk_context* context)
{
    duk_push_object(context);
    // With a fixed count of 4, Duktape fills missing arguments with undefined, so write can read
    // index 1 even when a script passes only a level.
    duk_push_c_function(context, write, 4);
    duk_put_prop_string(context, -2, "write");
    return true;
}

bool TracerScriptingBridge::loadEcmaScriptModule(duk_context* context)
{
    duk_push_string(context, tracerSource);
    return true;
}

} // namespace oc
