/*
 * Drives JavaScriptEngine from the native side: evaluating source and files, calling functions
 * with JSON, attaching native objects, raising events, and stopping scripts that exceed the time
 * or memory limit. Failures come back as false plus an error text, and several tests then run
 * another script to show that the engine is still usable. A small native module registered here
 * stands in for a real one where a script object has to reach a C++ object.
 */
#include "oc_ScriptTestEngine.h"
#include "oc_basics/scripting/oc_JavaScriptModule.h"
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <duktape.h>

namespace oc
{

namespace
{
struct Greeter
{
    std::string name;
};

// A native module whose one function answers the name of the object it serves.
class GreeterModule : public JavaScriptModule
{
public:
    std::string id() const override { return "test-greeter"; }
    bool loadCModule(duk_context* context) override
    {
        duk_push_object(context);
        // The 0 is the number of arguments the function takes. Duktape wants a plain function
        // pointer, so name() is static and has to find its object through the context.
        duk_push_c_function(context, name, 0);
        duk_put_prop_string(context, -2, "name");
        return true;
    }

private:
    static duk_ret_t name(duk_context* context)
    {
        // The instance is looked up through the this value of the current call, so the function
        // works only when called on the object it was attached to. Returning 1 hands the string on
        // top of the stack to the script.
        auto* greeter = static_cast<Greeter*>(JavaScriptModule::getNativeInstance(context));
        duk_push_string(context, greeter->name.c_str());
        return 1;
    }
};

// Initializing this constant registers the module, so that scripts can require it by id.
const bool greeterRegistered = !JavaScriptModuleManager::Instance()
                                    .Register("test-greeter", [] { return std::make_unique<GreeterModule>(); })
                                    .empty();
} // namespace

TEST(JavaScriptEngine, EvalReportsErrorsWithTheirStackOrStringForm)
{
    test::ScriptTestEngine engine;
    engine.run("var answer = 6 * 7;");
    EXPECT_EQ(engine.json("answer"), "42");

    const std::string thrown = engine.failure("function f() { throw new Error('broken thing'); }\nf();");
    EXPECT_NE(thrown.find("Error: broken thing"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("\n    at "), std::string::npos) << "a stack trace: " << thrown;

    // A thrown value that is no Error has no stack, so its string form is reported instead.
    EXPECT_EQ(engine.failure("throw 'plain text';"), "plain text");
    EXPECT_NE(engine.failure("var = ;").find("SyntaxError"), std::string::npos);
}

TEST(JavaScriptEngine, CallPassesJsonInAndOut)
{
    test::ScriptTestEngine engine;
    engine.run("function twice(v) { return { n: v.n * 2, s: v.s + v.s }; }"
               "function nothing() {}"
               "function fail() { throw new Error('no way'); }");
    std::string out, error;

    ASSERT_TRUE(engine->call("twice", R"({"n":2,"s":"ab"})", out, error)) << error;
    EXPECT_EQ(out, R"({"n":4,"s":"abab"})");

    // A function that returns undefined has no JSON form. The old text shows that call() empties
    // out and does not just leave it untouched.
    out = "stale";
    ASSERT_TRUE(engine->call("nothing", "1", out, error)) << error;
    EXPECT_EQ(out, "");

    EXPECT_FALSE(engine->call("fail", "1", out, error));
    // The exact match shows that call() reports the message alone, whereas eval() adds the stack
    // trace.
    EXPECT_EQ(error, "Error: no way");

    // The argument is parsed as JSON before the function can use it, so malformed text surfaces as
    // a SyntaxError.
    EXPECT_FALSE(engine->call("twice", "{not json", out, error));
    EXPECT_NE(error.find("SyntaxError"), std::string::npos) << error;

    EXPECT_FALSE(engine->call("noSuchFunction", "1", out, error));
    EXPECT_EQ(error, "Key noSuchFunction does not exist");
    engine.run("var stillUsable = true;");
}

TEST(JavaScriptEngine, NativeInstanceIsReachableOnlyThroughItsVariable)
{
    test::ScriptTestEngine engine;
    Greeter greeter { "Hans" };
    std::string error;

    // No variable named greeter exists yet, so there is no object to attach to.
    EXPECT_FALSE(engine->attachNativeInstance("greeter", &greeter, error));
    EXPECT_EQ(error, "undefined");

    engine.run("var greeter = require('test-greeter'); var number = 5;");
    // A number cannot carry the link; only an object can.
    EXPECT_FALSE(engine->attachNativeInstance("number", &greeter, error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(engine->attachNativeInstance("greeter", &greeter, error)) << error;
    EXPECT_EQ(engine.json("greeter.name()"), "\"Hans\"");
    EXPECT_EQ(engine.json("Object.getOwnPropertyNames(greeter)"), "[\"name\"]") << "the link is hidden";

    // Taken off its object, the function is called without greeter as this, and the lookup has
    // nothing to find.
    const std::string detached = engine.failure("var f = greeter.name; f();");
    EXPECT_NE(detached.find("nativeInstance property not found."), std::string::npos) << detached;
    // Here this is an object, but a plain one without the link, so the name of the function's
    // property does not help.
    engine.failure("({ name: greeter.name }).name();");
}

TEST(JavaScriptEngine, EndlessScriptsAreInterrupted)
{
    JavaScriptEngine::Configuration configuration;
    configuration.executionTimeLimitMs = 100;
    test::ScriptTestEngine engine(configuration);

    struct Case
    {
        const char* name;
        const char* source;
    };
    // In the second case the inner catch would swallow an interruption raised just once, and the
    // outer loop would go on. In the third the loop runs in a subscriber, called from the module's
    // code and not directly by the script.
    const Case cases[] = {
        { "loop", "for (;;) {}" },
        { "catching", "for (;;) { try { while (true) {} } catch (e) {} }" },
        { "in a module", "require('radio')('spin').subscribe(function () { while (true) {} });"
                         "require('radio')('spin').broadcast();" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string error = engine.failure(c.source);
        EXPECT_NE(error.find("Script interrupted: it ran longer than 100 ms"), std::string::npos) << error;
    }

    engine.run("function spin() { while (true) {} }");
    std::string out, error;
    EXPECT_FALSE(engine->call("spin", "null", out, error));
    EXPECT_NE(error.find("Script interrupted"), std::string::npos) << error;

    // Three evaluated scripts and one call have each used up their 100 ms by now. This one still
    // runs, so the time allowance starts afresh for each run.
    engine.run("var afterwards = 1;");
    EXPECT_EQ(engine.json("afterwards"), "1");
}

// Scripts that grow strings, arrays and buffers past the heap's limit fail with an error that says so; the
// engine goes on running scripts afterwards, with the room the failed ones held given back.
TEST(JavaScriptEngine, ScriptsOverTheMemoryLimitFailAndTheEngineGoesOn)
{
    JavaScriptEngine::Configuration configuration;
    // 4 MiB, the 4194304 bytes named in the error text checked below.
    configuration.memoryLimitBytes = 4 * 1024 * 1024;
    test::ScriptTestEngine engine(configuration);

    // The three fill the heap in different ways: one string that doubles, a great many small
    // objects, and large buffers of 256 KiB each.
    const char* const hungry[] = {
        "(function () { var s = 'x'; for (;;) s = s + s; })();",
        "(function () { var a = []; for (var i = 0; ; ++i) a.push({ n: i, t: 'item' + i }); })();",
        "(function () { var b = []; for (;;) b.push(new ArrayBuffer(256 * 1024)); })();",
    };
    for (const char* source : hungry)
    {
        SCOPED_TRACE(source);
        const std::string error = engine.failure(source);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind("Script stopped: it needed more than 4194304 bytes", 0), 0u) << error;
        // Half of the whole limit in one piece, which fits only if the memory of the stopped
        // script was released.
        engine.run("var room = new ArrayBuffer(2 * 1024 * 1024).byteLength;");
    }

    // A script that catches the refusals and keeps what it got is still held at the limit.
    engine.run("var kept = []; for (var j = 0; j < 64; ++j) {"
               " try { kept.push(new ArrayBuffer(256 * 1024)); } catch (e) {} }");
    // 16 buffers of 256 KiB would make up the full 4 MiB, and the heap needs room for other things
    // as well, so fewer than 16 can have been kept out of the 64 tried.
    EXPECT_LT(std::stoi(engine.json("kept.length")), 16);
    // Drops the last reference to the buffers, so that the call below has memory to work with.
    engine.run("kept = undefined;");

    engine.run("function twice(x) { return x * 2; }");
    std::string out, error;
    EXPECT_TRUE(engine->call("twice", "21", out, error)) << error;
    EXPECT_EQ(out, "42");
}

TEST(JavaScriptEngine, RaiseEventPassesValuesNotSource)
{
    test::ScriptTestEngine engine;
    // The recorder's on() returns the hub channel named after the event, here 'recorder.NewTrack',
    // which is where the subscriber listens.
    engine.run("var radio = require('radio');"
               "var recorder = { on: function (event) { return radio('recorder.' + event); } };"
               "var seen = [];"
               "recorder.on('NewTrack').subscribe(function (track, n) { seen.push([track.title, n]); });");
    // Pasted into source text, the quote in the title would end a string literal and the rest
    // would set seen to null. Passed as a value, it arrives unchanged. The array elements become
    // separate arguments: the object as track and 3 as n.
    const std::string hostile = R"([{"title":"x'); seen = null; ('"}, 3])";
    std::string error;
    ASSERT_TRUE(engine->raiseEvent("recorder", "NewTrack", hostile, error)) << error;
    EXPECT_EQ(engine.json("seen"), R"([["x'); seen = null; ('",3]])");

    // The arguments have to be a JSON array; valid JSON of another kind is refused.
    EXPECT_FALSE(engine->raiseEvent("recorder", "NewTrack", R"({"not":"an array"})", error));
    EXPECT_FALSE(engine->raiseEvent("nobody", "NewTrack", "[]", error));
    EXPECT_EQ(error, "Key nobody does not exist");
}

TEST(JavaScriptEngine, EvalFileRunsTheFile)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "script.js", "var fromFile = 'yes';");
    test::ScriptTestEngine engine;
    std::string error;
    ASSERT_TRUE(engine->evalFile((dir / "script.js").string(), error)) << error;
    EXPECT_EQ(engine.json("fromFile"), "\"yes\"");
    EXPECT_FALSE(engine->evalFile((dir / "missing.js").string(), error));
}

} // namespace oc
