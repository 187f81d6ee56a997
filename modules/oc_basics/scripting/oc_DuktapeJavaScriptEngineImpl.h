/*
 * Ties the script engine interface to a Duktape heap whose details stay behind the
 * forward-declared HeapData, so users of this header need no Duktape definitions. The private
 * helpers both take a RunningScript, so they can be called only where one exists.
 */
#pragma once

#include "oc_basics/scripting/oc_JavaScriptEngine.h"

#include <memory>

namespace oc
{

// JavaScriptEngine on one Duktape heap.
class DuktapeJavaScriptEngineImpl : public JavaScriptEngine
{
public:
    DuktapeJavaScriptEngineImpl();
    explicit DuktapeJavaScriptEngineImpl(const Configuration& configuration);
    ~DuktapeJavaScriptEngineImpl() override;
    DuktapeJavaScriptEngineImpl(const DuktapeJavaScriptEngineImpl&) = delete;
    DuktapeJavaScriptEngineImpl& operator=(const DuktapeJavaScriptEngineImpl&) = delete;

    bool eval(const std::string& source, std::string& error) override;
    bool evalFile(const std::string& path, std::string& error) override;
    bool attachNativeInstance(const std::string& name, void* instance, std::string& error) override;
    duk_context* getContext() override { return context; }
    void dumpContext() override {}
    bool call(const std::string& function, const std::string& jsonIn, std::string& jsonOut,
              std::string& error) override;
    bool raiseEvent(const std::string& variable, const std::string& event, const std::string& jsonArguments,
                    std::string& error) override;

private:
    class RunningScript;
    struct HeapData;

    const int executionTimeLimitMs;
    // HeapData is incomplete here, so the constructors and the destructor have to be defined where
    // the full type is known: unique_ptr needs it to delete the object.
    std::unique_ptr<HeapData> heap;
    int runningDepth = 0;
    // Null until it is set; getContext hands out this pointer as it stands.
    duk_context* context = nullptr;

    std::string thrownText(bool withStack, const RunningScript& run);
    bool pushGlobalAndValue(const std::string& name, const std::string& json, const RunningScript& run,
                            std::string& error);
};

} // namespace oc
