/*
 * Checks the "track" script module from both sides: C++ looks it up in the module manager, and
 * JavaScript run in a test engine calls its functions. The fixture registers the module for each
 * test, and bind() then loads it and attaches a media object. Results are compared as JSON text,
 * or through typeof where undefined is expected. Three states are kept apart: a bound media, a
 * null one that was bound, and no binding at all.
 */
#include "oc_TrackListFixtures.h"
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"
#include "oc_basics/scripting/oc_ScriptTestEngine.h"
#include "oc_data/general/oc_TrackScriptingBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace oc
{

namespace
{
// The engine's global initialisation is not there yet: the tests register the module themselves.
class TrackScriptingBridgeTest : public ::testing::Test
{
protected:
    TrackScriptingBridgeTest() { TrackScriptingBridge::Register(); }

    // Loads the module into the global "track" and binds the media to it, as the library does.
    void bind(ITrackMedia* media)
    {
        // The require defines the global name that attachNativeInstance is given below, so it has
        // to run first.
        engine.run("var track = require('track');");
        std::string error;
        // ASSERT_TRUE needs a function that returns void, so the error text is reported here and
        // not returned.
        ASSERT_TRUE(engine->attachNativeInstance("track", media, error)) << error;
    }

    test::ScriptTestEngine engine;
};
} // namespace

TEST_F(TrackScriptingBridgeTest, RegistersUnderTrack)
{
    const auto module = JavaScriptModuleManager::Instance().Create("track");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->id(), "track");
    EXPECT_EQ(TrackScriptingBridge::Create()->id(), "track");
    EXPECT_FALSE(module->loadEcmaScriptModule(engine->getContext()));
}

TEST_F(TrackScriptingBridgeTest, ModuleObjectHasExactlyTheSevenFunctions)
{
    engine.run("var track = require('track');");
    // Sorting makes the comparison independent of the order in which functions were added. A new
    // function fails here until its name is put in at its alphabetical place.
    EXPECT_EQ(engine.json("Object.keys(track).sort()"),
              "[\"getAlbum\",\"getAlbumArtSearchIsFinished\",\"getArtist\",\"getFeedName\","
              "\"getMetadataSearchIsFinished\",\"getStreamingIsFinished\",\"getTitle\"]");
    EXPECT_EQ(engine.json("Object.keys(track).every(function (k) { return typeof track[k] === 'function'; })"), "true");
}

TEST_F(TrackScriptingBridgeTest, ReadsTheBoundMediaAndItsTrack)
{
    const auto track = test::trackOf("Song", "Singer", "Record");
    track->getAlbum()->setAlbumArtSearchPerformed(true);
    track->setMetadataSearchPerformed(true);
    // The escaped bytes are one non-ASCII UTF-8 letter, which must come through the engine and the
    // JSON text unchanged.
    const auto media = test::mediaOf(1, "Radio \xC3\x9C");
    track->addTrackMedia(media);
    media->setTrack(track.get());
    media->setWritingHasFinished(true);
    bind(media.get());

    struct Case
    {
        const char* call;
        const char* json;
    };
    const Case cases[] = {
        { "track.getArtist()", "\"Singer\"" },
        { "track.getAlbum()", "\"Record\"" },
        { "track.getTitle()", "\"Song\"" },
        { "track.getFeedName()", "\"Radio \xC3\x9C\"" },
        { "track.getMetadataSearchIsFinished()", "true" },
        { "track.getAlbumArtSearchIsFinished()", "true" },
        { "track.getStreamingIsFinished()", "true" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.json(c.call), c.json) << c.call;
    // setTrack was given a raw pointer, so the link is undone before the local track is released.
    media->setTrack(nullptr);
}

TEST_F(TrackScriptingBridgeTest, MissingAlbumOrTrackGiveEmptyOrNothing)
{
    const auto track = test::trackOf("Song", "Singer");
    const auto media = test::mediaOf(1);
    track->addTrackMedia(media);
    media->setTrack(track.get());
    bind(media.get());
    EXPECT_EQ(engine.json("track.getAlbum()"), "\"\"");
    EXPECT_EQ(engine.json("track.getAlbumArtSearchIsFinished()"), "false");
    EXPECT_EQ(engine.json("track.getMetadataSearchIsFinished()"), "false");

    // The media stays bound while its track is taken away, so the functions must look the track up
    // on each call.
    media->setTrack(nullptr);
    for (const char* call :
         { "track.getArtist()", "track.getAlbum()", "track.getTitle()", "track.getMetadataSearchIsFinished()" })
        EXPECT_EQ(engine.json(std::string("typeof ") + call), "\"undefined\"") << call;
    // Without a track this one still answers false, while the metadata function above changes from
    // false to undefined.
    EXPECT_EQ(engine.json("track.getAlbumArtSearchIsFinished()"), "false");
    EXPECT_EQ(engine.json("typeof track.getStreamingIsFinished()"), "\"boolean\"");
    EXPECT_EQ(engine.json("track.getStreamingIsFinished()"), "false");
    EXPECT_EQ(engine.json("track.getFeedName()"), "\"Feed\"");
}

TEST_F(TrackScriptingBridgeTest, NullInstanceGivesNothing)
{
    // Binding null succeeds, and each function then returns undefined instead of raising an error.
    bind(nullptr);
    for (const char* name : { "getArtist", "getAlbum", "getTitle", "getFeedName", "getMetadataSearchIsFinished",
                              "getAlbumArtSearchIsFinished", "getStreamingIsFinished" })
        EXPECT_EQ(engine.json(std::string("typeof track.") + name + "()"), "\"undefined\"") << name;
}

TEST_F(TrackScriptingBridgeTest, CallsWithoutABoundInstanceFail)
{
    engine.run("var unbound = require('track');");
    // The last two calls separate a function from its module: one has no object before the dot,
    // the other has an object without a native instance. Both must fail with the same message.
    for (const char* call : { "unbound.getArtist();", "unbound.getStreamingIsFinished();",
                              "var f = unbound.getTitle; f();", "({ g: unbound.getFeedName }).g();" })
    {
        const std::string error = engine.failure(call);
        EXPECT_NE(error.find("nativeInstance property not found."), std::string::npos) << call << ": " << error;
    }
}

} // namespace oc
