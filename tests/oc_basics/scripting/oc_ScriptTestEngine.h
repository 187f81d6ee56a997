#pragma once

#include "oc_basics/scripting/oc_JavaScriptEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace oc::test
{

// An engine with helpers that fail the test when a script fails.
class ScriptTestEngine
{
public:
    ScriptTestEngine() : engine(JavaScriptEngine::Create()) {}
    explicit ScriptTestEngine(const JavaScriptEngine::Configuration& configuration)
        : engine(JavaScriptEngine::Create(configuration))
    {
    }

    JavaScriptEngine& operator*() { return *engine; }
    JavaScriptEngine* operator->() { return engine.get(); }

    // Runs the source and expects it to succeed.
    void run(const std::string& source)
    {
        std::string error;
        EXPECT_TRUE(engine->eval(source, error)) << error;
    }

    // Runs the source and expects it to fail; returns the error text.
    std::string failure(const std::string& source)
    {
        std::string error;
        EXPECT_FALSE(engine->eval(source, error)) << "expected a failure of: " << source;
        return error;
    }

    // The JSON text of the value of the expression (test code only: builds source from the text).
    std::string json(const std::string& expression)
    {
        run("var __probe = function () { return (" + expression + "); };");
        std::string out, error;
        EXPECT_TRUE(engine->call("__probe", "null", out, error)) << error;
        return out;
    }

private:
    std::unique_ptr<JavaScriptEngine> engine;
};

} // namespace oc::test
