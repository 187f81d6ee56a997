/*
 * Runs export jobs and the MusicApp class against ModelApplication, an in-process application
 * registered under the Music app's bundle identifier. A job writes its file to the export folder
 * and hands it to whichever application is registered. The tests then compare three things: what
 * the application recorded, which files remain in the folder and which tracks were marked. Between
 * them they cover success, refusal, errors on single tracks and an app that is not installed.
 */
#include "oc_ExportJobTest.h"
#include "oc_engine/core/oc_MusicApp.h"
#include "oc_engine/core/oc_MusicBridge.h"
#include "scriptingbridge/oc_ModelApplication.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

namespace oc
{

namespace
{

namespace fs = std::filesystem;
using platform::sb::ModelApplication;

// Counts matches that do not overlap, so "aa" occurs twice in "aaaa". The part must not be empty,
// because the search moves on by its length.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Export jobs that add to an in-process Music app.
class MusicAppExport : public test::ExportJobTest
{
protected:
    // Members are initialised before the constructor body runs, so music already points to an
    // application here although it is declared last.
    MusicAppExport() { platform::sb::Application::install("com.apple.Music", music); }
    // The registry is shared by the whole process, so an application left in it would still be
    // found by later tests.
    ~MusicAppExport() override { platform::sb::Application::uninstallAll(); }

    ReferenceCountedObjectPtr<TrackExport> musicJob(int tracks, bool keepInFolder = true)
    {
        std::vector<RefPtr> refs;
        // Titles count from 1, which makes the exported files "A - T1.mp3", "A - T2.mp3" and so
        // on.
        for (int i = 1; i <= tracks; ++i)
            refs.push_back(ref(mp3Media(), track(), "A", "T" + std::to_string(i)));
        test::JobOptions options;
        options.addToMusicApp = true;
        options.keepInFolder = keepInFolder;
        return job(refs, options);
    }

    // Exports the current track and moves on.
    int exportAndNext(TrackExport& export_)
    {
        // The result is taken before moving on, and next() follows whatever it was, so a failed
        // track does not hold up the one after it.
        const int result = export_.exportTrack(false, false, false);
        export_.next();
        return result;
    }

    std::shared_ptr<ModelApplication> music = std::make_shared<ModelApplication>();
};

TEST_F(MusicAppExport, AddsEveryTrackToOnePlaylist)
{
    auto export_ = musicJob(2);
    EXPECT_EQ(exportAndNext(*export_), TrackExport::done);
    EXPECT_EQ(exportAndNext(*export_), TrackExport::done);

    // The second track goes into the playlist made for the first instead of making another.
    EXPECT_EQ(music->playlistsMade(), 1);
    EXPECT_EQ(music->playlistNames(), std::vector<std::string> { "Orvane" });
    ASSERT_EQ(music->added().size(), 2u);
    EXPECT_EQ(music->added()[0].path, (exportFolder / "A - T1.mp3").string());
    EXPECT_EQ(music->added()[1].playlist, "Orvane");
    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T1.mp3", "A - T2.mp3" }));
    EXPECT_EQ(marks->marked.size(), 2u);
    EXPECT_TRUE(export_->getAddedToMusicApp());
    EXPECT_EQ(export_->getExportedCount(), 2);
}

TEST_F(MusicAppExport, DeletesTheExportOnlyWhenTheAppMadeACopy)
{
    // Here the app refers to the exported file itself, so the file stays even though the job was
    // told not to keep it; deleting it would leave the library entry without its file.
    auto inPlace = musicJob(1, false);
    EXPECT_EQ(exportAndNext(*inPlace), TrackExport::done);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T1.mp3" });

    // All three jobs export the same file name, so the folder is cleared to keep one job's result
    // from passing for the next one's.
    fs::remove_all(exportFolder);
    music->copyIntoMediaFolder((home.home() / "Music Media").string());
    auto copying = musicJob(1, false);
    EXPECT_EQ(exportAndNext(*copying), TrackExport::done);
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(fs::exists(home.home() / "Music Media" / "A - T1.mp3"));

    fs::remove_all(exportFolder);
    // The app still copies, but the wish to keep the file wins over the copy.
    auto kept = musicJob(1, true);
    EXPECT_EQ(exportAndNext(*kept), TrackExport::done);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T1.mp3" });
    // The marks add up over the three jobs, so each outcome for the file counts as a successful
    // export.
    EXPECT_EQ(marks->marked.size(), 3u);
}

TEST_F(MusicAppExport, StopsForGoodWhenTheUserRefusedControl)
{
    music->refuseEvents({ -1743, "NSOSStatusErrorDomain", "Not authorized to send Apple events to Music." });
    test::TraceCapture trace(CTracer::ERROR);
    auto export_ = musicJob(2);

    EXPECT_EQ(exportAndNext(*export_), TrackExport::musicAppRefused);
    // Noted after the first track, so that any further attempt to reach the app would raise the
    // number.
    const int eventsOfFirst = music->failedEvents();
    EXPECT_EQ(exportAndNext(*export_), TrackExport::musicAppRefused);

    // The second track no longer reaches the app.
    EXPECT_EQ(music->failedEvents(), eventsOfFirst);
    // Two tracks were refused, but the refusal is traced once at each of the two levels.
    EXPECT_EQ(countOf(trace.text(), "com.apple.Music call failed: Not authorized"), 1u) << trace.text();
    EXPECT_EQ(countOf(trace.text(), "MusicApp call failed: Not authorized"), 1u) << trace.text();
    // Both files are still written and kept; only the step into the app failed, which is why
    // neither track is marked.
    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T1.mp3", "A - T2.mp3" }));
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(MusicAppExport, FailsTheTrackOnAnyOtherAppError)
{
    // Any error besides the refusal gives the plain failed result, not musicAppRefused.
    music->refuseEvents({ -600, "NSOSStatusErrorDomain", "Application isn't running." });
    auto export_ = musicJob(1);
    EXPECT_EQ(exportAndNext(*export_), TrackExport::failed);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T1.mp3" });
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(MusicAppExport, FailsOneTrackWhoseAddWentWrongAndAddsTheNext)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*arrange)(ModelApplication&);
        const char* trace;
    } cases[] = {
        { "own error", [](ModelApplication& app) { app.failNextAdds(1); },
          "Could not add track to com.apple.Music: The file is locked." },
        { "track missing", [](ModelApplication& app) { app.loseNextAdds(1); }, "Could not add track to com.apple.Music" },
    };
    for (const auto& c : cases)
    {
        fs::remove_all(exportFolder);
        marks->marked.clear();
        music = std::make_shared<ModelApplication>();
        // The registry keeps its own pointer, so assigning music alone would leave the previous
        // round's application in use. The fresh one starts without added tracks or pending
        // failures.
        platform::sb::Application::install("com.apple.Music", music);
        c.arrange(*music);
        test::TraceCapture trace(CTracer::ERROR);
        auto export_ = musicJob(2, false);

        EXPECT_EQ(exportAndNext(*export_), TrackExport::failed) << c.name;
        // The job does not keep files in the folder, yet this one stays, because the app never
        // took it over.
        EXPECT_EQ(exported(), std::vector<std::string> { "A - T1.mp3" }) << c.name;
        EXPECT_TRUE(marks->marked.empty()) << c.name;
        EXPECT_NE(trace.text().find(c.trace), std::string::npos) << c.name << ": " << trace.text();

        EXPECT_EQ(exportAndNext(*export_), TrackExport::done) << c.name;
        // Only T2 is in the list: the first track is not tried again, and its failure does not
        // stop the job.
        ASSERT_EQ(music->added().size(), 1u) << c.name;
        EXPECT_EQ(music->added()[0].path, (exportFolder / "A - T2.mp3").string()) << c.name;
        EXPECT_EQ(marks->marked.size(), 1u) << c.name;
    }
}

TEST_F(MusicAppExport, FailsWithoutALibraryOrAPlaylist)
{
    const struct
    {
        const char* name;
        void (*arrange)(ModelApplication&);
        const char* trace;
    } cases[] = {
        { "no library", [](ModelApplication& app) { app.removeLibrary(); }, "Couldn't find com.apple.Music library " },
        { "no playlist", [](ModelApplication& app) { app.refusePlaylists(); }, "Couldn't create Orvane playlist" },
    };
    for (const auto& c : cases)
    {
        fs::remove_all(exportFolder);
        music = std::make_shared<ModelApplication>();
        platform::sb::Application::install("com.apple.Music", music);
        c.arrange(*music);
        test::TraceCapture trace(CTracer::ERROR);
        auto export_ = musicJob(1, false);

        EXPECT_EQ(exportAndNext(*export_), TrackExport::failed) << c.name;
        EXPECT_EQ(exported(), std::vector<std::string> { "A - T1.mp3" }) << c.name;
        EXPECT_TRUE(music->added().empty()) << c.name;
        // Both set-ups end in the same failed result, so the trace is what tells them apart.
        EXPECT_NE(trace.text().find(c.trace), std::string::npos) << c.name << ": " << trace.text();
    }
    // The marks are not cleared between the rounds, so one check at the end covers both.
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(MusicAppExport, PrefersITunesWhereItIsInstalled)
{
    auto iTunes = std::make_shared<ModelApplication>();
    // Music stays registered as well, so the test shows the order of preference and not just a
    // fallback.
    platform::sb::Application::install("com.apple.iTunes", iTunes);
    auto export_ = musicJob(1);
    EXPECT_EQ(exportAndNext(*export_), TrackExport::done);
    EXPECT_EQ(iTunes->added().size(), 1u);
    EXPECT_TRUE(music->added().empty());
}

TEST(MusicApp, KeepsTheMissingAppErrorForEveryLaterCall)
{
    // This test has no fixture, so it empties the registry itself.
    platform::sb::Application::uninstallAll();
    test::TraceCapture trace(CTracer::ERROR);
    MusicApp app;
    // Creating the object does not yet look for the app; the error appears with the first track to
    // add.
    EXPECT_FALSE(app.lastError());
    app.addTrack(File("/nowhere/a.mp3"), true, "Orvane");
    ASSERT_TRUE(app.lastError());
    EXPECT_EQ(app.lastError()->code, -10780);
    EXPECT_EQ(app.lastError()->domain, "com.apple.Music");
    EXPECT_EQ(app.lastError()->localizedDescription, "Couldn't find com.apple.Music");

    app.addTrack(File("/nowhere/b.mp3"), true, "Orvane");
    EXPECT_EQ(app.lastError()->code, -10780);
    // The second call ends with the same stored error but adds no further line to the trace.
    EXPECT_EQ(countOf(trace.text(), "MusicApp call failed: Couldn't find com.apple.Music"), 1u) << trace.text();
}

TEST(MusicBridge, TellsTheSameFileFromACopy)
{
    test::TempDir temp;
    test::writeFileBytes(temp / "a", "x");
    // Has the same content as "a", so comparing bytes would wrongly call the two the same file.
    test::writeFileBytes(temp / "b", "x");
    // A hard link is a second name for the same file, so the answer cannot rest on the path text
    // either.
    fs::create_hard_link(temp / "a", temp / "link");
    EXPECT_TRUE(ScriptingMusicBridge::isSameFileAs((temp / "a").string(), (temp / "link").string()));
    EXPECT_TRUE(ScriptingMusicBridge::isSameFileAs((temp / "a").string(), (temp / "." / "a").string()));
    EXPECT_FALSE(ScriptingMusicBridge::isSameFileAs((temp / "a").string(), (temp / "b").string()));
    // A missing file is simply not the same; the question does not fail.
    EXPECT_FALSE(ScriptingMusicBridge::isSameFileAs((temp / "a").string(), (temp / "gone").string()));
}

} // namespace

} // namespace oc
