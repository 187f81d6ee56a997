/*
 * Runs JavaScript in a Duktape heap with a limit on time and memory, and exchanges values with it
 * as JSON text. Each entry point that runs script code holds a RunningScript, which arms the
 * limits, and uses Duktape's protected calls, so a script error comes back as false and a message
 * from thrownText. The engine's methods pass values on one Duktape stack, so each path has to pop
 * what it pushed. The HeapData serves the allocator and the deadline check and must outlive the
 * context.
 */
#include "oc_basics/scripting/oc_DuktapeJavaScriptEngineImpl.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/scripting/oc_DuktapeModuleLoader.h"
#include "oc_basics/scripting/oc_JavaScriptModule.h"
#include "oc_basics/scripting/oc_RadioScriptModule.h"
#include "oc_basics/scripting/oc_ScriptMemoryBudget.h"

#include <duktape.h>

#include <type_traits>

namespace oc
{

std::unique_ptr<JavaScriptEngine> JavaScriptEngine::Create()
{
    return std::make_unique<DuktapeJavaScriptEngineImpl>();
}

std::unique_ptr<JavaScriptEngine> JavaScriptEngine::Create(const Configuration& configuration)
{
    return std::make_unique<DuktapeJavaScriptEngineImpl>(configuration);
}

namespace
{
// The monotonic clock is not set back or forward with the system time, so a clock change cannot
// shorten or extend a script's limit.
long long monotonicNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Meant for duk_safe_call: malformed JSON makes Duktape throw, which would be fatal outside a
// protected call. The value replaces the text on top of the stack, and 1 tells the caller that one
// result is there.
duk_ret_t decodeJson(duk_context* context, void*)
{
    duk_json_decode(context, -1);
    return 1;
}

// Protected for the same reason: encoding throws on a cyclic object, for example.
duk_ret_t encodeJson(duk_context* context, void*)
{
    duk_json_encode(context, -1);
    return 1;
}

std::string stringAt(duk_context* context, duk_idx_t index)
{
    // The safe variant also copes with a value whose conversion to a string throws. It converts
    // the stack entry in place, and the length keeps embedded NULs.
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, index, &length);
    return std::string(text, length);
}
} // namespace

// The heap's user data: the deadline the interpreter polls comes first, where it looks for it.
struct DuktapeJavaScriptEngineImpl::HeapData
{
    explicit HeapData(size_t memoryLimitBytes) : memory(memoryLimitBytes) { deadline.monotonicNanoseconds = 0; }

    oc_duk_deadline deadline;
    ScriptMemoryBudget memory;

    static ScriptMemoryBudget& memoryOf(void* data) { return static_cast<HeapData*>(data)->memory; }
    static void* allocate(void* data, duk_size_t size) { return memoryOf(data).allocate(size); }
    static void* reallocate(void* data, void* block, duk_size_t size)
    {
        return memoryOf(data).reallocate(block, size);
    }
    static void release(void* data, void* block) { memoryOf(data).release(block); }
};

// Arms the execution deadline for the outermost script run; nested runs share it.
class DuktapeJavaScriptEngineImpl::RunningScript
{
public:
    explicit RunningScript(DuktapeJavaScriptEngineImpl& engine) : engine(engine)
    {
        // Only the step from 0 to 1 arms the limits, so a script that re-enters the engine through
        // native code cannot gain more time or clear the record of a refused allocation.
        if (engine.runningDepth++ != 0)
            return;
        engine.heap->memory.resetRefused();
        // A limit of 0 or less leaves the deadline at 0, the value it also has between runs. 250
        // ms add 250,000,000 ns to the current time.
        if (engine.executionTimeLimitMs > 0)
            engine.heap->deadline.monotonicNanoseconds =
                monotonicNanoseconds() + static_cast<long long>(engine.executionTimeLimitMs) * 1000000LL;
    }
    ~RunningScript()
    {
        if (--engine.runningDepth == 0)
            engine.heap->deadline.monotonicNanoseconds = 0;
    }
    bool timedOut() const { return oc_duk_deadline_passed(&engine.heap->deadline) != 0; }
    bool outOfMemory() const { return engine.heap->memory.refusedSinceReset(); }

private:
    DuktapeJavaScriptEngineImpl& engine;
};

DuktapeJavaScriptEngineImpl::DuktapeJavaScriptEngineImpl() : DuktapeJavaScriptEngineImpl(Configuration()) {}

DuktapeJavaScriptEngineImpl::DuktapeJavaScriptEngineImpl(const Configuration& configuration)
    : executionTimeLimitMs(configuration.executionTimeLimitMs),
      heap(std::make_unique<HeapData>(configuration.memoryLimitBytes))
{
    // Keeps the radio module's self-registration linked into every program that runs scripts.
    RadioScriptModule::registeredId();

    // The deadline is the first member: the interpreter reads the user data as one.
    static_assert(std::is_standard_layout_v<HeapData>);
    // The heap data is passed as user data, so it reaches the allocation functions above as their
    // first argument.
    context = duk_create_heap(&HeapData::allocate, &HeapData::reallocate, &HeapData::release, heap.get(), nullptr);
    if (context == nullptr)
        OC_THROW("Failed initializing Duktape javascript context");
    // The destructor does not run when this constructor throws, so the context has to be destroyed
    // here.
    try
    {
        DuktapeModuleLoader::install(context, configuration.moduleFolder);
    }
    catch (...)
    {
        duk_destroy_heap(context);
        throw;
    }
}

DuktapeJavaScriptEngineImpl::~DuktapeJavaScriptEngineImpl()
{
    // Runs before the members are destroyed, as freeing the context's blocks still needs the
    // memory budget in heap.
    duk_destroy_heap(context);
}

// The text of the value thrown on top of the stack (which it pops): an Error's stack trace when
// asked for and available, else its string form. An interrupted script gets a message that says so.
std::string DuktapeJavaScriptEngineImpl::thrownText(bool withStack, const RunningScript& run)
{
    std::string text;
    // Scripts can throw any value; only Error objects are asked for a stack trace.
    if (withStack && duk_is_error(context, -1))
    {
        duk_get_prop_string(context, -1, "stack");
        text = stringAt(context, -1);
        duk_pop(context);
    }
    else
    {
        text = stringAt(context, -1);
    }
    duk_pop(context);
    // The run must still be alive here, since the end of the outermost one clears the deadline.
    // The time limit is checked first and so names the cause when both limits were hit.
    if (run.timedOut())
        return "Script interrupted: it ran longer than " + std::to_string(executionTimeLimitMs) + " ms (" + text + ")";
    if (run.outOfMemory())
        return "Script stopped: it needed more than " + std::to_string(heap->memory.limitBytes()) + " bytes (" + text +
               ")";
    return text;
}

bool DuktapeJavaScriptEngineImpl::eval(const std::string& source, std::string& error)
{
    RunningScript run(*this);
    // Leaves exactly one value on the stack, the result or the error; the result is dropped below
    // and the error by thrownText.
    if (duk_peval_lstring(context, source.data(), source.size()) != DUK_EXEC_SUCCESS)
    {
        error = thrownText(true, run);
        return false;
    }
    duk_pop(context);
    return true;
}

bool DuktapeJavaScriptEngineImpl::evalFile(const std::string& path, std::string& error)
{
    if (!FileUtils::Exists(path))
    {
        error = "Script file not found: " + path;
        return false;
    }
    return eval(FileUtils::ReadAsString(path), error);
}

bool DuktapeJavaScriptEngineImpl::attachNativeInstance(const std::string& name, void* instance, std::string& error)
{
    if (!duk_get_global_string(context, name.c_str()))
    {
        error = stringAt(context, -1);
        duk_pop(context);
        return false;
    }
    if (!duk_is_object(context, -1))
    {
        error = "Global " + name + " is not an object but " + stringAt(context, -1);
        duk_pop(context);
        return false;
    }
    // Only the raw pointer is stored, as a property of the script object. The engine does not take
    // ownership, so the instance has to stay alive while scripts can reach it.
    duk_push_pointer(context, instance);
    duk_put_prop_string(context, -2, JavaScriptModule::nativeInstanceKey);
    duk_pop(context);
    return true;
}

// Pushes the global and the value of the JSON text: [...] -> [... global value], or nothing on failure.
bool DuktapeJavaScriptEngineImpl::pushGlobalAndValue(const std::string& name, const std::string& json,
                                                     const RunningScript& run, std::string& error)
{
    if (!duk_get_global_string(context, name.c_str()))
    {
        // Duktape pushes undefined even for a missing global, so there is a value to pop.
        duk_pop(context);
        error = "Key " + name + " does not exist";
        return false;
    }
    duk_push_lstring(context, json.data(), json.size());
    if (duk_safe_call(context, decodeJson, nullptr, 1, 1) != DUK_EXEC_SUCCESS)
    {
        // thrownText removes the error that took the place of the JSON text; the pop after it
        // removes the global.
        error = thrownText(false, run);
        duk_pop(context);
        return false;
    }
    return true;
}

// The decoded JSON is passed as a single argument, so an array arrives as one array and is not
// spread. On failure jsonOut keeps its old content.
bool DuktapeJavaScriptEngineImpl::call(const std::string& function, const std::string& jsonIn, std::string& jsonOut,
                                       std::string& error)
{
    RunningScript run(*this);
    if (!pushGlobalAndValue(function, jsonIn, run, error))
        return false;
    // Consumes the function and its argument and leaves one value, the result or the error.
    if (duk_pcall(context, 1) != DUK_EXEC_SUCCESS)
    {
        error = thrownText(false, run);
        return false;
    }
    if (duk_safe_call(context, encodeJson, nullptr, 1, 1) != DUK_EXEC_SUCCESS)
    {
        error = thrownText(false, run);
        return false;
    }
    // A result without a JSON form, such as undefined, does not encode to a string and gives an
    // empty jsonOut.
    jsonOut = duk_is_string(context, -1) ? stringAt(context, -1) : std::string();
    duk_pop(context);
    return true;
}

bool DuktapeJavaScriptEngineImpl::raiseEvent(const std::string& variable, const std::string& event,
                                             const std::string& jsonArguments, std::string& error)
{
    RunningScript run(*this);
    if (!pushGlobalAndValue(variable, jsonArguments, run, error))
        return false;
    // apply spreads the array into separate arguments: ["a", 1] reaches the listeners as
    // broadcast("a", 1).
    if (!duk_is_array(context, -1))
    {
        duk_pop_2(context);
        error = "Event arguments must be a JSON array";
        return false;
    }

    // [target args] -> target.on(event).broadcast.apply(channel, args)
    static const char* const raise = "(function (target, event, args) {"
                                     "var channel = target.on(event);"
                                     "return channel.broadcast.apply(channel, args); })";
    duk_push_string(context, raise);
    duk_push_string(context, "raiseEvent");
    // Compiling consumes the source and the file name and leaves a function; calling that yields
    // the helper itself. If either step fails, one error lies above target and args, and all three
    // are popped.
    if (duk_pcompile(context, DUK_COMPILE_EVAL) != DUK_EXEC_SUCCESS || duk_pcall(context, 0) != DUK_EXEC_SUCCESS)
    {
        error = thrownText(true, run);
        duk_pop_2(context);
        return false;
    }
    // Brings the stack into call order: [target args helper] becomes [helper target args], and
    // after the event name is pushed and moved down one place, [helper target event args].
    duk_insert(context, -3);
    duk_push_lstring(context, event.data(), event.size());
    duk_insert(context, -2);
    if (duk_pcall(context, 3) != DUK_EXEC_SUCCESS)
    {
        error = thrownText(true, run);
        return false;
    }
    // The value returned by broadcast is not used.
    duk_pop(context);
    return true;
}

} // namespace oc
