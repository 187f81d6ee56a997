#pragma once

#include <cstddef>
#include <memory>
#include <string>

typedef struct duk_hthread duk_context;

namespace oc
{

// An embedded JavaScript engine. One engine belongs to one thread: it is created, used and destroyed
// there. Failures inside scripts never raise into the caller: the operations answer false and put a
// message into their error argument.
class JavaScriptEngine
{
public:
    struct Configuration
    {
        // Folder from which require() may load "<id>.min.js" or "<id>.js"; empty: no file modules.
        std::string moduleFolder;
        // A script that runs longer than this is interrupted, so that it cannot hang its thread.
        int executionTimeLimitMs = 5000;
        // A script whose heap would grow past this many bytes gets an error instead of the memory.
        size_t memoryLimitBytes = 32 * 1024 * 1024;
    };

    static std::unique_ptr<JavaScriptEngine> Create();
    static std::unique_ptr<JavaScriptEngine> Create(const Configuration& configuration);

    virtual ~JavaScriptEngine() = default;

    // Evaluates the source in the global scope; the completion value is dropped.
    virtual bool eval(const std::string& source, std::string& error) = 0;

    // Evaluates the script file at the path.
    virtual bool evalFile(const std::string& path, std::string& error) = 0;

    // Links the native object to the script object held by the global variable, for the native
    // functions of its module (JavaScriptModule::getNativeInstance).
    virtual bool attachNativeInstance(const std::string& name, void* instance, std::string& error) = 0;

    virtual duk_context* getContext() = 0;

    virtual void dumpContext() = 0;

    // Calls the global function with the value of jsonIn as its one argument; jsonOut receives the
    // JSON text of the result (empty when the result has no JSON form).
    virtual bool call(const std::string& function, const std::string& jsonIn, std::string& jsonOut,
                      std::string& error) = 0;

    // Raises an event into scripts: global[variable].on(event).broadcast(...arguments), where
    // jsonArguments is a JSON array of the values to pass. Values are never spliced into source.
    virtual bool raiseEvent(const std::string& variable, const std::string& event, const std::string& jsonArguments,
                            std::string& error) = 0;
};

} // namespace oc
