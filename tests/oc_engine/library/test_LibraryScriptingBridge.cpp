/*
 * Checks the "library" module that scripts obtain through require(): its id, the event channels
 * behind on(), and the library's plugin script running on top of them. Each engine test registers
 * the bridges before it creates the engine and then evaluates several scripts in that one engine,
 * where globals and subscriptions carry over from one script to the next.
 */
#include "oc_basics/scripting/oc_JavaScriptEngine.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_LibraryScriptingBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace oc
{
namespace
{

TEST(LibraryScriptingBridgeTest, IdIsEmptyBeforeRegistrationAndLibraryAfter)
{
    // Before anything registered in this process.
    LibraryScriptingBridge::m_id.clear();
    // One object serves both checks: the id is a static member filled by Register(), so an
    // instance made earlier sees it as well.
    LibraryScriptingBridge bridge;
    EXPECT_EQ(bridge.id(), "");
    LibraryScriptingBridge::Register();
    EXPECT_EQ(bridge.id(), "library");
    EXPECT_EQ(LibraryScriptingBridge::Create()->id(), "library");
}

TEST(LibraryScriptingBridgeTest, EventChannelsReachAcrossScriptsOfOneEngine)
{
    LibraryScriptingBridge::Register();
    auto engine = JavaScriptEngine::Create();
    std::string error;
    ASSERT_TRUE(engine->eval("var library = require('library'); var received = [];"
                             "library.on('X').subscribe(function (v) { received.push(v); });",
                             error))
        << error;
    // Channels are kept apart by name: the subscriber on X must receive 42 once and nothing of the
    // 1 sent on Y.
    ASSERT_TRUE(engine->eval("require('library').on('X').broadcast(42); require('library').on('Y').broadcast(1);",
                             error))
        << error;
    ASSERT_TRUE(engine->eval("if (received.length !== 1 || received[0] !== 42) throw new Error('got ' + received);",
                             error))
        << error;
}

TEST(LibraryScriptingBridgeTest, LibraryIsAModuleObjectWhoseOnIsTheRadioModule)
{
    LibraryScriptingBridge::Register();
    auto engine = JavaScriptEngine::Create();
    std::string error;
    ASSERT_TRUE(engine->eval("var library = require('library');"
                             "if (library.on !== require('radio')) throw new Error('on is not radio');"
                             "if (typeof library !== 'object') throw new Error('not an object');",
                             error))
        << error;
}

TEST(LibraryScriptingBridgeTest, PluginScriptRunsAndTracesTrackChanges)
{
    TracerScriptingBridge::Register();
    LibraryScriptingBridge::Register();
    auto engine = JavaScriptEngine::Create();
    std::string error;
    // Evaluated before the plugin, so that the global "library" exists when the plugin runs and
    // for the broadcast afterwards.
    ASSERT_TRUE(engine->eval("var library = require('library');", error)) << error;
    ASSERT_TRUE(engine->eval(LibraryImp::m_libraryScriptingPlugin, error)) << error;
    // A track stand-in with the getters the plugin reads.
    EXPECT_TRUE(engine->eval("library.on('TrackChanged').broadcast({ getFeedName: function () { return 'F'; },"
                             " getArtist: function () { return 'A'; }, getTitle: function () { return 'T'; },"
                             " getAlbumArtSearchIsFinished: function () { return true; } });",
                             error))
        << error;
}

} // namespace
} // namespace oc
