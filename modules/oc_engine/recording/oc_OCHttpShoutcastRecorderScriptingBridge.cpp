/*
 * Lets a station's script read and change a recorder's metadata and track labels through a Duktape
 * module. A call from the script lands in a small C function, which looks up the recorder bound to
 * the module and runs a lambda on it through get or set. The module has two halves: loadCModule
 * leaves an object with the native functions on the stack, and loadEcmaScriptModule leaves the
 * source text that adds the events. Register has to run before id() is of use, since it fills the
 * id that the instances share.
 */
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"

#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorder.h"

#include <duktape.h>

namespace oc
{

std::string OCHttpShoutcastRecorderScriptingBridge::m_id;

namespace
{
OCHttpShoutcastRecorder* boundRecorder(duk_context* context)
{
    return static_cast<OCHttpShoutcastRecorder*>(JavaScriptModule::getNativeInstance(context));
}

// Passing the length keeps text with embedded zero bytes whole. The returned 1 tells Duktape that
// the value on top of the stack is the result.
duk_ret_t pushText(duk_context* context, const std::string& text)
{
    duk_push_lstring(context, text.data(), text.size());
    return 1;
}

// Runs the getter on the bound recorder; nothing is returned when none is bound.
template <typename Getter> duk_ret_t get(duk_context* context, Getter getter)
{
    OCHttpShoutcastRecorder* recorder = boundRecorder(context);
    // Returning 0 makes the call yield undefined, which a script can tell apart from an empty
    // text.
    return recorder != nullptr ? pushText(context, getter(*recorder)) : 0;
}

// The one argument must be a string; anything else raises a script error.
template <typename Setter> duk_ret_t set(duk_context* context, Setter setter)
{
    // Read before the recorder is looked up, so a wrong argument type raises the error even when
    // no recorder is bound.
    const std::string value = duk_require_string(context, 0);
    if (OCHttpShoutcastRecorder* recorder = boundRecorder(context))
        setter(*recorder, value);
    return 0;
}

duk_ret_t getFeedName(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getFeedName(); });
}

duk_ret_t getMetadata(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getMetadata(); });
}

duk_ret_t getMetadataArtist(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getMetadataArtist(); });
}

duk_ret_t setMetadataArtist(duk_context* context)
{
    return set(context, [](OCHttpShoutcastRecorder& r, const std::string& v) { r.setMetadataArtist(v); });
}

duk_ret_t getMetadataTitle(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getMetadataTitle(); });
}

duk_ret_t setMetadataTitle(duk_context* context)
{
    return set(context, [](OCHttpShoutcastRecorder& r, const std::string& v) { r.setMetadataTitle(v); });
}

duk_ret_t getSanitizedArtistTitleString(duk_context* context)
{
    const std::string text = duk_require_string(context, 0);
    // The static helper ignores the recorder, but going through get means that the script receives
    // undefined when none is bound. Capturing text by reference holds because get runs the lambda
    // before it returns.
    return get(context, [&text](OCHttpShoutcastRecorder&)
               { return OCHttpShoutcastRecorder::getSanitizedArtistTitleString(text); });
}

duk_ret_t getCurrentTrackArtist(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getCurrentTrackArtist(); });
}

duk_ret_t getCurrentTrackTitle(duk_context* context)
{
    return get(context, [](OCHttpShoutcastRecorder& r) { return r.getCurrentTrackTitle(); });
}

duk_ret_t markCurrentTrackForDeletion(duk_context* context)
{
    return set(context, [](OCHttpShoutcastRecorder& r, const std::string& v) { r.markCurrentTrackForDeletion(v); });
}

// The number is the argument count. Duktape drops extra arguments and fills missing ones with
// undefined, so a setter called with none fails in duk_require_string. The null entry ends the
// list and must stay last.
const duk_function_list_entry recorderFunctions[] = {
    { "getFeedName", getFeedName, 0 },
    { "getMetadata", getMetadata, 0 },
    { "getMetadataArtist", getMetadataArtist, 0 },
    { "setMetadataArtist", setMetadataArtist, 1 },
    { "getMetadataTitle", getMetadataTitle, 0 },
    { "setMetadataTitle", setMetadataTitle, 1 },
    { "getSanitizedArtistTitleString", getSanitizedArtistTitleString, 1 },
    { "getCurrentTrackArtist", getCurrentTrackArtist, 0 },
    { "getCurrentTrackTitle", getCurrentTrackTitle, 0 },
    { "markCurrentTrackForDeletion", markCurrentTrackForDeletion, 1 },
    { nullptr, nullptr, 0 },
};

duk_ret_t createRecorderModuleObject(duk_context* context)
{
    duk_push_object(context);
    duk_put_function_list(context, -1, recorderFunctions);
    return 1;
}

// Makes the exports of the module "radio" available as the property "on". loadEcmaScriptModule
// pushes this as plain text and does not evaluate it.
const char* const recorderSource = "exports.on = require('radio');";
} // namespace

void OCHttpShoutcastRecorderScriptingBridge::Register()
{
    m_id = JavaScriptModuleManager::Instance().Register("recorder", &OCHttpShoutcastRecorderScriptingBridge::Create);
}

std::unique_ptr<JavaScriptModule> OCHttpShoutcastRecorderScriptingBridge::Create()
{
    return std::make_unique<OCHttpShoutcastRecorderScriptingBridge>();
}

std::string OCHttpShoutcastRecorderScriptingBridge::id() const
{
    return m_id;
}

bool OCHttpShoutcastRecorderScriptingBridge::loadCModule(duk_context* context)
{
    // In a protected call, so that a failure raises inside the script instead of unwinding past it.
    duk_push_c_function(context, createRecorderModuleObject, 0);
    // The call takes the function off the stack and leaves its result, the module object, on top.
    duk_call(context, 0);
    return true;
}

bool OCHttpShoutcastRecorderScriptingBridge::loadEcmaScriptModule(duk_context* context)
{
    duk_push_string(context, recorderSource);
    return true;
}

} // namespace oc
