#include "oc_basics/scripting/oc_JavaScriptModule.h"

#include <duktape.h>

namespace oc
{

const char* const JavaScriptModule::nativeInstanceKey = "\xFF\xFF"
                                                        "nativeInstance";

void* JavaScriptModule::getNativeInstance(duk_context* context)
{
    void* instance = nullptr;
    bool found = false;
    duk_push_this(context);
    // A plain call of the function has no object as `this`, hence no instance either.
    if (duk_is_object(context, -1))
    {
        found = duk_get_prop_string(context, -1, nativeInstanceKey) != 0;
        instance = duk_get_pointer(context, -1);
        duk_pop(context);
    }
    duk_pop(context);
    if (!found)
        duk_error(context, DUK_ERR_ERROR, "nativeInstance property not found.");
    return instance;
}

} // namespace oc
