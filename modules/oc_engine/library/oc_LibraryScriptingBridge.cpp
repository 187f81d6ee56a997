/*
 * Registers the script module "library" and supplies its two halves to Duktape: a native object
 * and the text of the script part, both left on the value stack for the caller.
 */
#include "oc_engine/library/oc_LibraryScriptingBridge.h"

#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

#include <duktape.h>

namespace oc
{

std::string LibraryScriptingBridge::m_id;

namespace
{

// duk_put_function_list reads up to the entry with a null key, so this terminator must stay last.
const duk_function_list_entry functions[] = {
    { nullptr, nullptr, 0 },
};

duk_ret_t createModuleObject(duk_context* context)
{
    duk_push_object(context);
    duk_put_function_list(context, -1, functions);
    // Tells Duktape that the top stack value is the result.
    return 1;
}

const char* const source = "\n\t\texports.on = require('radio');\n\t\t";

} // namespace

void LibraryScriptingBridge::Register()
{
    m_id = JavaScriptModuleManager::Instance().Register("library", &LibraryScriptingBridge::Create);
}

std::unique_ptr<JavaScriptModule> LibraryScriptingBridge::Create()
{
    return std::make_unique<LibraryScriptingBridge>();
}

std::string LibraryScriptingBridge::id() const
{
    return m_id;
}

bool LibraryScriptingBridge::loadCModule(duk_context* context)
{
    duk_push_c_function(context, createModuleObject, 0);
    duk_call(context, 0);
    return true;
}

bool LibraryScriptingBridge::loadEcmaScriptModule(duk_context* context)
{
    duk_push_string(context, source);
    return true;
}

} // namespace oc
