/*
 * Checks how require() turns an id into a module: first the id is resolved against the requiring
 * module, then a registered module or a file from the configured folder supplies the exports.
 * Scripts run in a fresh engine per test, with module files written to a temporary folder. Ids
 * that cannot be resolved raise an error, while a resolved id with no module behind it gives an
 * empty object.
 */
#include "oc_ScriptTestEngine.h"
#include "oc_basics/scripting/oc_DuktapeModuleLoader.h"
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <duktape.h>

#include <filesystem>

namespace oc
{

namespace
{
// A module with both parts: the native part makes the exports object, the script part adds to it.
class TwoPartModule : public JavaScriptModule
{
public:
    std::string id() const override { return "test-two-part"; }
    bool loadCModule(duk_context* context) override
    {
        // The object must be left on top of the value stack as the exports. Storing the property
        // pops the value, which sits above the object, hence index -2.
        duk_push_object(context);
        duk_push_true(context);
        duk_put_prop_string(context, -2, "fromNative");
        return true;
    }
    bool loadEcmaScriptModule(duk_context* context) override
    {
        // This part pushes source text and does not run it. The text relies on fromNative, so the
        // native part has to come first, and it sees an exports variable and a this that are two
        // different objects.
        duk_push_string(context,
                        "exports.fromScript = exports.fromNative; exports.thisIsLoaderObject = (this !== exports);");
        return true;
    }
};

// Initializing this constant is what registers the module, so the id is known before the tests
// here call require().
const bool twoPartRegistered = !JavaScriptModuleManager::Instance()
                                    .Register("test-two-part", [] { return std::make_unique<TwoPartModule>(); })
                                    .empty();

JavaScriptEngine::Configuration withModuleFolder(const std::filesystem::path& folder)
{
    JavaScriptEngine::Configuration configuration;
    configuration.moduleFolder = folder.string();
    return configuration;
}
} // namespace

TEST(DuktapeModuleLoader, ResolvesIdsLikeDuktapesLoader)
{
    struct Case
    {
        const char* requested;
        // Id of the module that calls require(), empty for a call from outside any module.
        const char* parent;
        std::optional<std::string> resolved;
    };
    // A leading dot makes an id relative to the parent without its last term: "../b" from "x/y/z"
    // starts at x/y, climbs to x and gives "x/b". Climbing above the root, a leading slash, an
    // empty term or an empty result gives no id.
    const Case cases[] = {
        { "radio", "", "radio" },
        { "a/./b", "", "a/b" },
        { "a/x/../b", "", "a/b" },
        { "./b", "a/c", "a/b" },
        { "../b", "x/y/z", "x/b" },
        { "./b", "", "b" },
        { "../x", "", std::nullopt },
        { "a/../../x", "", std::nullopt },
        { "/etc/passwd", "", std::nullopt },
        { "a//b", "", std::nullopt },
        { "a/", "", std::nullopt },
        { "a/..", "", std::nullopt },
        { "", "", std::nullopt },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.requested) + " from " + c.parent);
        EXPECT_EQ(DuktapeModuleLoader::resolveId(c.requested, c.parent), c.resolved);
    }
}

TEST(DuktapeModuleLoader, UnknownModuleIsAnEmptyObject)
{
    test::ScriptTestEngine engine;
    EXPECT_EQ(engine.json("require('nosuchmodule')"), "{}");
    // The empty object is kept too: the second require() returns the same one.
    EXPECT_EQ(engine.json("require('nosuchmodule') === require('nosuchmodule')"), "true");
}

TEST(DuktapeModuleLoader, IdsOutsideTheModuleFolderAreRefused)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "modules");
    // The file really exists one level above the module folder, so "../x" fails because of its id
    // and not for want of a file.
    test::writeFileBytes(dir / "x.js", "exports.leaked = true;");
    test::ScriptTestEngine engine(withModuleFolder(dir / "modules"));

    for (const char* id : { "../x", "/etc/passwd", "a//b", "./../x" })
    {
        SCOPED_TRACE(id);
        const std::string error = engine.failure(std::string("require('") + id + "');");
        EXPECT_NE(error.find("cannot resolve module id"), std::string::npos) << error;
    }

    // The id "link" resolves without trouble, so here the check has to be on where the file really
    // lies. The outcome is the empty object of an unknown module, not an error.
    std::filesystem::create_symlink(dir / "x.js", dir / "modules" / "link.js");
    EXPECT_EQ(engine.json("require('link')"), "{}") << "a link out of the folder is not followed";
}

TEST(DuktapeModuleLoader, LoadsFileModulesFromTheAllowedFolderOnly)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "lib");
    // Each relative id starts from the module that names it: greet asks for lib/name, which asks
    // for lib/suffix. There the .min.js file wins over the .js one, so the text is 'min' + 'x',
    // greeted as "hi minx".
    test::writeFileBytes(dir / "greet.js",
                         "exports.hello = function () { return 'hi ' + require('./lib/name').name; };");
    test::writeFileBytes(dir / "lib" / "name.js", "exports.name = require('./suffix').text + 'x';");
    test::writeFileBytes(dir / "lib" / "suffix.js", "exports.text = 'not minified';");
    test::writeFileBytes(dir / "lib" / "suffix.min.js", "exports.text = 'min';");

    test::ScriptTestEngine engine(withModuleFolder(dir.path()));
    EXPECT_EQ(engine.json("require('greet').hello()"), "\"hi minx\"");
    // Both spellings resolve to one id and so to one exports object.
    EXPECT_EQ(engine.json("require('lib/name') === require('./lib/name')"), "true");

    // Without a configured folder no files are looked up, although greet.js is still there.
    test::ScriptTestEngine withoutFolder;
    EXPECT_EQ(withoutFolder.json("require('greet')"), "{}");
}

TEST(DuktapeModuleLoader, AFailingModuleIsNotKept)
{
    test::TempDir dir;
    // The first load throws and the second gets past the check. If the exports of the failed load
    // were kept, the second require() would return them without ok.
    test::writeFileBytes(dir / "flaky.js", "if (!globalCount) { globalCount = 1; throw new Error('first time'); }"
                                           "exports.ok = true;");
    test::ScriptTestEngine engine(withModuleFolder(dir.path()));
    // Declared beforehand because reading an undeclared name would throw a ReferenceError in place
    // of the expected error.
    engine.run("var globalCount = 0;");
    EXPECT_NE(engine.failure("require('flaky');").find("first time"), std::string::npos);
    EXPECT_EQ(engine.json("require('flaky').ok"), "true");
}

TEST(DuktapeModuleLoader, ScriptPartAddsToTheNativeExports)
{
    test::ScriptTestEngine engine;
    EXPECT_EQ(engine.json("require('test-two-part')"),
              R"({"fromNative":true,"fromScript":true,"thisIsLoaderObject":true})");
}

TEST(TracerScriptingBridge, OffersSilentTraceCalls)
{
    TracerScriptingBridge::Register();
    EXPECT_EQ(TracerScriptingBridge().id(), "tracer");
    test::ScriptTestEngine engine;
    // run() fails the test if a script throws, so the calls need no checks of their own.
    engine.run("var tracer = require('tracer');"
               "tracer.error('x'); tracer.info('y'); tracer.debug('z');");
    EXPECT_EQ(engine.json("require('tracer') === tracer"), "true");
    EXPECT_EQ(engine.json("[typeof tracer.error, typeof tracer.info, typeof tracer.debug, tracer.write.length]"),
              R"(["function","function","function",4])");
}

} // namespace oc
