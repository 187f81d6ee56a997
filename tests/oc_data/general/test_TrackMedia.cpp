/*
 * Tests what a recorded or live media promises: its names and paths, when it may be deleted, which
 * notices it raises, how it buffers, and how it is stored in the database. The tests build a media
 * with TrackMedia::New, drive it through its setters and check the getters, the folder on disk or
 * the queued notices. Several rely on scope: leaving an inner block drops the last reference,
 * which may delete files or end a shared ring. The storage folder, minimum length and translation
 * table are shared state, so a test that changes one puts it back. The row tests at the end write
 * and reload a media through SQL.
 */
#include "oc_data/general/oc_TrackMedia.h"

#include "oc_TrackMediaTest.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMediaFileBufferReader.h"

#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <thread>

namespace oc
{
namespace
{

using test::MediaNotices;
using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

// Adds cleanup to the shared fixture of the same name in namespace test, which provides the home
// and storage folders and the databases used below.
class TrackMediaTest : public test::TrackMediaTest
{
protected:
    // The minimum length is static state that outlives a test, so it is set to 90 again whatever
    // the test did with it.
    ~TrackMediaTest() override { SystemInfo::setMinimumMediaLength(90); }
};

// A translation table for the test's lifetime, restoring the previous one afterwards.
class ScopedTranslations
{
public:
    // Parses the text as a translation table and makes it current. The old table has to be copied
    // before the switch, because afterwards the getter returns the new one.
    explicit ScopedTranslations(const std::string& text)
    {
        // A copy rather than the pointer, so restoring does not depend on the old object surviving
        // the switch. With no current table, previous stays null.
        if (LocalisedStrings* current = LocalisedStrings::getCurrentMappings())
            previous = std::make_unique<LocalisedStrings>(*current);
        LocalisedStrings::setCurrentMappings(new LocalisedStrings(text, false));
    }
    // release() gives up ownership, so the table is not also deleted by the unique_ptr. If there
    // was no table before, this sets null again.
    ~ScopedTranslations() { LocalisedStrings::setCurrentMappings(previous.release()); }

private:
    std::unique_ptr<LocalisedStrings> previous;
};

// Covers the three kinds of name: relative, which is resolved below the storage folder, absolute,
// which is kept, and empty, which makes the media a live stream without a file. Unknown sizes and
// positions read -1, while the length reads 0 and does not count as short, because both deletion
// checks start switched off.
TEST_F(TrackMediaTest, ANewMediaIsBufferingWithoutLengthAndStays)
{
    MediaPtr media = TrackMedia::New(7, nullptr, "Radio", "http://radio.example", "medias/a.mp3", "audio/mpeg");
    EXPECT_EQ(media->getTrackMediaID(), 7);
    EXPECT_EQ(media->getFile().getFullPathName(), (storage / "medias/a.mp3").string());
    EXPECT_TRUE(media->getIsBuffering());
    EXPECT_EQ(media->getLengthInSeconds(), 0.0);
    EXPECT_FALSE(media->shouldBeDeleted());
    EXPECT_FALSE(media->markedForDeletion());
    EXPECT_EQ(media->getShouldBeDeletedReason(), "");
    EXPECT_EQ(media->getOutSample(), -1);
    EXPECT_EQ(media->getFileSize(), -1);
    EXPECT_EQ(media->getLengthInFrames(), -1);
    EXPECT_TRUE(media->getNoPartialTrackCheck());
    EXPECT_TRUE(media->getNoTrackLengthCheck());
    EXPECT_FALSE(media->getIsLiveStreaming());
    EXPECT_FALSE(media->getWritingHasFinished());

    MediaPtr absolute = TrackMedia::New(0, nullptr, "", "", (home.home() / "x.mp3").string(), "audio/mpeg");
    EXPECT_EQ(absolute->getFile().getFullPathName(), (home.home() / "x.mp3").string());

    MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    EXPECT_TRUE(live->getIsLiveStreaming());
    EXPECT_EQ(live->getFile().getFullPathName(), "");
}

// The name is written back to the library as it was read, also where the file's path was normalised or the
// name is not one a file can have below the storage folder.
TEST_F(TrackMediaTest, TheStoredNameComesBackAsItWasGiven)
{
    const std::string absolute = (home.home() / "x.mp3").string();
    // Pairs the stored name with the path the file should get. Climbing twice from medias/ leaves
    // the storage folder, so "medias/../../outside.mp3" gets an empty path.
    const struct
    {
        std::string name;
        std::string path;
    } cases[] = {
        { "medias/a.mp3", (storage / "medias/a.mp3").string() },
        { absolute, absolute },
        { absolute + "/", absolute },
        { "medias/../../outside.mp3", "" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MediaPtr media = TrackMedia::New(0, nullptr, "Radio", "", c.name, "audio/mpeg");
        EXPECT_EQ(media->getFilename(), c.name);
        EXPECT_EQ(media->getFile().getFullPathName(), c.path);
        // Live streaming follows from the empty name, not from the empty path: the rejected
        // "medias/../../outside.mp3" has no path either, yet is not live.
        EXPECT_EQ(media->getIsLiveStreaming(), c.name.empty());
        EXPECT_EQ(media->getFeedName(), "Radio");
    }
}

TEST_F(TrackMediaTest, FeedIsTheStationItWasRecordedFrom)
{
    ReferenceCountedObjectPtr<test::TestStation> station = new test::TestStation(12);
    MediaPtr media = TrackMedia::New(0, station, "Station", "", "medias/a.mp3", "audio/mpeg");
    EXPECT_EQ(media->getFeed().get(), station.get());
    EXPECT_EQ(TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "")->getFeed(), nullptr);
}

// Runs a table of states through the three deletion questions. A partial or deleted media is
// marked at once but should go only when writing has finished. A short one is not even marked
// until then, since it may still grow, though its reason can already be read.
TEST_F(TrackMediaTest, DeletionRules)
{
    // The table repeats {length} to show that both places are filled in, with whole seconds cut
    // rather than rounded: 89.9 s gives "Short track of 89 s (89)".
    ScopedTranslations strings("\"Short track\" = \"Short track of {length} s ({length})\"\n"
                               "\"Partial track\" = \"Partial\"\n");
    // Begins at sample 0, so the length is simply outSample / rate: 3969000 / 44100 = 90 s and
    // 3964590 / 44100 = 89.9 s. The first is exactly the minimum and is kept. An out sample of -1
    // or a rate of 0 counts as 0 s.
    auto length = [](ITrackMedia& m, int64_t outSample, long rate)
    {
        m.setBegin(0, 0, 0, 2, rate);
        m.setOutSample(outSample);
    };
    // One row of the table: setUp brings a fresh media into the state, and the other fields hold
    // what markedForDeletion, shouldBeDeleted and getShouldBeDeletedReason must return.
    struct Case
    {
        const char* name;
        std::function<void(ITrackMedia&)> setUp;
        bool marked;
        bool should;
        std::string reason;
    };
    const std::vector<Case> cases = {
        { "new media", [](ITrackMedia&) {}, false, false, "" },
        { "partial, check on, writing", [](ITrackMedia& m) { m.setNoPartialTrackCheck(false), m.setPartial(true); },
          true, false, "Partial" },
        { "partial, check on, finished",
          [](ITrackMedia& m)
          {
              m.setNoPartialTrackCheck(false), m.setPartial(true);
              m.setWritingHasFinished(true);
          },
          true, true, "Partial" },
        { "partial, check off, finished",
          [](ITrackMedia& m)
          {
              m.setPartial(true);
              m.setWritingHasFinished(true);
          },
          false, false, "" },
        { "90 s with minimum 90",
          [&](ITrackMedia& m)
          {
              length(m, 3969000, 44100);
              m.setNoTrackLengthCheck(false), m.setWritingHasFinished(true);
          },
          false, false, "" },
        { "89.9 s, finished",
          [&](ITrackMedia& m)
          {
              length(m, 3964590, 44100);
              m.setNoTrackLengthCheck(false), m.setWritingHasFinished(true);
          },
          true, true, "Short track of 89 s (89)" },
        { "89.9 s, writing",
          [&](ITrackMedia& m)
          {
              length(m, 3964590, 44100);
              m.setNoTrackLengthCheck(false);
          },
          false, false, "Short track of 89 s (89)" },
        { "89.9 s, check off",
          [&](ITrackMedia& m)
          {
              length(m, 3964590, 44100);
              m.setWritingHasFinished(true);
          },
          false, false, "" },
        { "out sample -1, finished",
          [&](ITrackMedia& m)
          {
              length(m, -1, 44100);
              m.setNoTrackLengthCheck(false), m.setWritingHasFinished(true);
          },
          true, true, "Short track of 0 s (0)" },
        { "rate 0, finished",
          [&](ITrackMedia& m)
          {
              length(m, 3969000, 0);
              m.setNoTrackLengthCheck(false), m.setWritingHasFinished(true);
          },
          true, true, "Short track of 0 s (0)" },
        { "deleted, writing", [](ITrackMedia& m) { m.setDeleted(true, "File missing"); }, true, false, "File missing" },
        { "deleted, finished",
          [](ITrackMedia& m)
          {
              m.setDeleted(true, "File missing");
              m.setWritingHasFinished(true);
          },
          true, true, "File missing" },
    };
    SystemInfo::setMinimumMediaLength(90);
    for (const Case& c : cases)
    {
        // A new media for each row, so no flags carry over. Its ID is 0, so rows that should be
        // deleted try to remove their files on release; the name belongs to a file this test never
        // creates.
        MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/none.mp3", "audio/mpeg");
        c.setUp(*media);
        EXPECT_EQ(media->markedForDeletion(), c.marked) << c.name;
        EXPECT_EQ(media->shouldBeDeleted(), c.should) << c.name;
        EXPECT_EQ(media->getShouldBeDeletedReason(), c.reason) << c.name;
    }
}

// The length is (out sample - in sample) / rate, here (1323000 - 441000) / 44100 = 20 s. An out
// sample of 100 lies before the in sample and gives 0, not a negative length.
TEST_F(TrackMediaTest, LengthCountsFromTheInSample)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->setBegin(0, 0, 441000, 2, 44100);
    media->setOutSample(1323000);
    EXPECT_DOUBLE_EQ(media->getLengthInSeconds(), 20.0);
    media->setOutSample(100);
    EXPECT_EQ(media->getLengthInSeconds(), 0.0);
}

// Pinning overrides the deletion rules while it lasts and also erases the deleted flag for good.
// The media has no samples and so counts as short, which lets the test tell the two apart after
// unpinning: the length rule applies again, the flag does not.
TEST_F(TrackMediaTest, PinningClearsDeletedAndUnpinningRestoresNothing)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->setNoTrackLengthCheck(false);
    media->setWritingHasFinished(true);
    media->setDeleted(true, "File missing");
    ASSERT_TRUE(media->shouldBeDeleted());

    media->setPinned(true);
    EXPECT_FALSE(media->getDeleted());
    EXPECT_EQ(media->getShouldBeDeletedReason().find("File missing"), std::string::npos);
    EXPECT_FALSE(media->shouldBeDeleted()) << "pinned media stay, however short";
    EXPECT_FALSE(media->markedForDeletion());

    media->setPinned(false);
    EXPECT_FALSE(media->getDeleted());
    EXPECT_TRUE(media->shouldBeDeleted()) << "the length rule is back, the deleted flag is not";
    // No translation table is set in this test, so the reason is the untranslated text "Short
    // track".
    EXPECT_EQ(media->getShouldBeDeletedReason(), "Short track");
}

TEST_F(TrackMediaTest, UniqueFilenamesLieInMediasAndNeverRepeat)
{
    const std::string name = TrackMedia::createUniqueFilename("Björk - Jóga", FeedFormat::MP3);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with". The tests below use the same form.
    EXPECT_EQ(name.rfind("medias/", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".mp3");
    EXPECT_NE(name.find("_"), std::string::npos);
    // unsigned char matters here: where plain char is signed, a byte such as 0xC3 would be
    // negative and pass as less than 128.
    for (unsigned char c : name)
        EXPECT_LT(c, 128) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(storage / name)) << "the name is reserved by its file";
    EXPECT_EQ(TrackMedia::createUniqueFilename("", FeedFormat::AAC).substr(0, 7), "medias/");

    // The set drops duplicates, so 1000 entries after 1000 calls prove that no name came twice,
    // even among calls within one millisecond.
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.insert(TrackMedia::createUniqueFilename("Song", FeedFormat::AAC));
    EXPECT_EQ(names.size(), 1000u);
    for (const std::string& each : names)
        EXPECT_TRUE(std::filesystem::exists(storage / each)) << each;
}

// A file name is the title, "_", 17 digits of time, the thread in hex and the extension. Only the
// title may be shortened to keep the whole within 128 bytes; cutting the end instead would remove
// the part that makes names differ.
TEST_F(TrackMediaTest, ALongTitleIsCutButNotTheTimeAndThreadThatMakeTheNameUnique)
{
    const auto repeated = [](const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    // Anchored at the end, so the time and thread must stand complete directly before the
    // extension. A name numbered " (1)" does not match, because the number would come between the
    // thread and ".mp3".
    const std::regex suffix("_[0-9]{17}0x[0-9a-f]+\\.mp3$");
    struct Case
    {
        const char* what;
        std::string title;
        std::string kept; // how the file name begins
    };
    const std::string longTitle = "Band - " + std::string(4000, 'x');
    const std::vector<Case> cases {
        { "4,000 characters", longTitle, "Band - xxxxxxxx" },
        { "a dot near the end", std::string(300, 'y') + ".remix", "yyyyyyyy" },
        { "letters beyond ASCII", "Bj" + repeated("\xC3\xB6", 500) + "rk", "Bj" },
        { "illegal characters", "A/B:C*" + std::string(200, '?') + std::string(200, 'z'), "ABCzzzz" },
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        const std::string name = TrackMedia::createUniqueFilename(each.title, FeedFormat::MP3);
        // Takes off the folder, because the limit of 128 applies to the file name alone.
        const std::string file = name.substr(std::string("medias/").size());
        EXPECT_LE(file.size(), 128u) << file;
        EXPECT_TRUE(std::regex_search(file, suffix)) << file;
        EXPECT_EQ(file.rfind(each.kept, 0), 0u) << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(storage / name)) << name;
    }

    // Two threads in the same millisecond: their names differ in the thread, not in a " (1)".
    std::string first;
    std::string second;
    std::thread one([&] { first = TrackMedia::createUniqueFilename(longTitle, FeedFormat::MP3); });
    std::thread two([&] { second = TrackMedia::createUniqueFilename(longTitle, FeedFormat::MP3); });
    // Joined only after both have started: the id of a std::thread may be reused once it is
    // joined, and then both names could carry the same thread.
    one.join();
    two.join();
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::regex_search(first, suffix)) << first;
    EXPECT_TRUE(std::regex_search(second, suffix)) << second;
}

// Leading dots, and blanks between them, are removed from a title, so the file is neither hidden
// nor named like a "._" side file. Dots further in stay, as in "Live..Again". A title of dots only
// leaves nothing, and the name then starts with what follows the title.
TEST_F(TrackMediaTest, NamesFromTitlesAreNeverHiddenNorSideFiles)
{
    struct Case
    {
        std::string title;
        std::string kept; // how the file name begins
    };
    for (const Case& each : { Case { "...", "" }, Case { "._x", "_x" }, Case { ". . .Hidden - Song", "Hidden - Song" },
                              Case { "..", "" }, Case { "Live..Again", "Live..Again" } })
    {
        SCOPED_TRACE(each.title);
        const std::string name = TrackMedia::createUniqueFilename(each.title, FeedFormat::MP3);
        const std::string file = name.substr(std::string("medias/").size());
        EXPECT_NE(file.front(), '.') << file;
        // An empty kept matches whatever the name is, so for "..." and ".." the check of the first
        // character above is the one that counts.
        EXPECT_EQ(file.rfind(each.kept, 0), 0u) << file;
        EXPECT_EQ(std::filesystem::path(name).parent_path(), "medias");
        EXPECT_TRUE(std::filesystem::is_regular_file(storage / name)) << name;
    }
}

// A repeat needs two calls in the same millisecond on this thread, which one pair of calls cannot
// guarantee. The loop therefore tries up to 50 times and stops at the first numbered name.
TEST_F(TrackMediaTest, AnExistingFileGivesTheNextNumber)
{
    // The name of the call before: reserved, so the next one in the same millisecond gets " (1)".
    std::set<std::string> seen;
    bool numbered = false;
    for (int i = 0; i < 50 && !numbered; ++i)
    {
        const std::string name = TrackMedia::createUniqueFilename("Song", FeedFormat::MP3);
        numbered = name.find(" (1).mp3") != std::string::npos;
        if (numbered)
        {
            // Takes " (1)" out again: "Song_... (1).mp3" becomes "Song_....mp3", which must be a
            // name handed out earlier in this loop.
            const std::string plain = name.substr(0, name.size() - std::string(" (1).mp3").size()) + ".mp3";
            EXPECT_TRUE(seen.count(plain)) << name;
        }
        seen.insert(name);
    }
    EXPECT_TRUE(numbered) << "fifty calls never fell into one millisecond";
}

// Reserving a name creates a file, so with the storage folder gone the call must throw rather than
// build the folder. Otherwise recordings could land under the empty mount point of a missing
// drive.
TEST_F(TrackMediaTest, AMissingStorageFolderCreatesNothing)
{
    const std::filesystem::path missing = home.home() / "Unmounted";
    SystemInfo::setStorageDirectory(File(missing.string()));
    EXPECT_THROW(TrackMedia::createUniqueFilename("Song", FeedFormat::MP3), OrvaException);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Puts the shared setting back. The checks above are EXPECT and not ASSERT, so this line is
    // reached even when one of them fails.
    SystemInfo::setStorageDirectory(File(storage.string()));
}

// Adding a listener queues the begin, end and buffer state as it is at that moment, and later
// changes follow behind. Notices are queued rather than delivered directly, which is why the test
// collects them with take().
TEST_F(TrackMediaTest, ANewListenerGetsTheCurrentStateFirst)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->setBegin(10, 20, 30, 2, 44100);
    media->setOutOffset(400);
    media->raiseBufferStateChanged(32768, 100);

    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    // Changed before the queue is emptied: the first notice must still show 10 20 30, so the
    // values are captured when the listener is added, not when the notice is delivered.
    media->setBegin(1, 2, 3, 2, 48000);
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "begin 10 20 30 44100", "end 400 -1 -1 writing",
                                                          "buffer 32768 100", "begin 1 2 3 48000" }));

    // The end of writing also ends buffering, and the listener learns of it through a buffer
    // notice of 0 0.
    media->setWritingHasFinished(true);
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "buffer 0 0" }));
    EXPECT_FALSE(media->getIsBuffering());

    // Setters other than these raise nothing.
    media->setOutSample(5);
    media->setFileSize(5);
    media->bytesWritten(10);
    EXPECT_TRUE(notices.take().empty());

    media->raiseBufferStateChanged(7, 8);
    media->removeListener(&notices);
    EXPECT_TRUE(notices.take().empty()) << "a removed listener gets nothing that was still queued";
}

// The out offset grows by the bytes of each call, 1000 + 24 = 1024. The track's size is counted
// from the in offset: 1024 - 100 = 924.
TEST_F(TrackMediaTest, BytesWrittenGrowTheOutOffset)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->setBegin(0, 100, 0, 2, 44100);
    media->bytesWritten(1000);
    media->bytesWritten(24);
    EXPECT_EQ(media->getOutOffset(), 1024);
    EXPECT_EQ(media->getTrackFileSize(), 924);
}

// Side files share the media's stem and have one of the extensions .sei, .env or .cue. The test
// keeps a.txt, which has the stem but another extension, and b.mp3, which has another stem.
TEST_F(TrackMediaTest, RemoveFilesTakesTheFileAndItsSideFiles)
{
    std::filesystem::create_directories(storage / "medias");
    for (const char* name : { "a.mp3", "a.sei", "a.env", "a.cue", "a.txt", "b.mp3" })
        test::writeFileBytes(storage / "medias" / name, "x");
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->removeFiles();
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(storage / "medias"))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string> { "a.txt", "b.mp3" }));
    media->removeFiles(); // nothing left: no error
}

// A stored name is the database's: one that leads outside the storage folder (absolute, through a linked
// folder, from the home) leaves the file and its side files where they are, whoever asks for the removal.
TEST_F(TrackMediaTest, FilesOutsideTheStorageFolderAreNeverRemoved)
{
    namespace fs = std::filesystem;
    const fs::path outside = home.home() / "precious";
    fs::create_directories(outside);
    fs::create_directories(storage / "medias");
    fs::create_directory_symlink(outside, storage / "medias" / "linked");
    // One name for each way out: an absolute path, a link inside medias, and a path from the home
    // folder. They end in the same folder but use different stems, so each round has its own
    // files.
    const std::string names[] = { (outside / "a.mp3").string(), "medias/linked/b.mp3", "~/precious/c.mp3" };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string stem = fs::path(name).stem().string();
        for (const char* extension : { ".mp3", ".sei", ".env", ".cue" })
            test::writeFileBytes(outside / (stem + extension), "mine");
        {
            // Lives in its own block so that both ways of removal, the direct call and the last
            // release, have happened before the files are checked.
            MediaPtr media = TrackMedia::New(0, nullptr, "", "", name, "audio/mpeg");
            // Without a path there would be nothing to remove and the test would prove nothing, so
            // the name must really lead to the file outside.
            ASSERT_FALSE(media->getFile().getFullPathName().empty());
            media->removeFiles();
            // The last reference of a short media would delete it as well.
            media->setNoTrackLengthCheck(false);
            media->setWritingHasFinished(true);
            ASSERT_TRUE(media->shouldBeDeleted());
        }
        for (const char* extension : { ".mp3", ".sei", ".env", ".cue" })
            EXPECT_EQ(test::readFileBytes(outside / (stem + extension)), "mine") << extension;
    }
}

// Three media are released together. The first is short, finished and without a row (ID 0), so its
// file and side file go. The second is short but still being written, so it stays.
TEST_F(TrackMediaTest, TheLastReferenceRemovesTheFilesOfAMediaThatShouldGo)
{
    std::filesystem::create_directories(storage / "medias");
    test::writeFileBytes(storage / "medias/short.mp3", "x");
    test::writeFileBytes(storage / "medias/short.sei", "x");
    test::writeFileBytes(storage / "medias/kept.mp3", "x");
    test::writeFileBytes(storage / "medias/stored.mp3", "x");
    test::writeFileBytes(storage / "medias/stored.sei", "x");
    {
        MediaPtr shortOne = TrackMedia::New(0, nullptr, "", "", "medias/short.mp3", "audio/mpeg");
        shortOne->setNoTrackLengthCheck(false);
        shortOne->setWritingHasFinished(true);
        MediaPtr kept = TrackMedia::New(0, nullptr, "", "", "medias/kept.mp3", "audio/mpeg");
        kept->setNoTrackLengthCheck(false); // short, but still being written
        // A media with a row: its files stay for the purge, which deletes them together with the row.
        MediaPtr stored = TrackMedia::New(7, nullptr, "", "", "medias/stored.mp3", "audio/mpeg");
        stored->setPartial(true);
        stored->setNoPartialTrackCheck(false);
        stored->setWritingHasFinished(true);
        ASSERT_TRUE(stored->shouldBeDeleted());
    }
    EXPECT_FALSE(std::filesystem::exists(storage / "medias/short.mp3"));
    EXPECT_FALSE(std::filesystem::exists(storage / "medias/short.sei"));
    EXPECT_TRUE(std::filesystem::exists(storage / "medias/kept.mp3"));
    EXPECT_TRUE(std::filesystem::exists(storage / "medias/stored.mp3"));
    EXPECT_TRUE(std::filesystem::exists(storage / "medias/stored.sei"));
}

// The name decides the buffer: with one, the reader is a TrackMediaFileBufferReader; without one,
// reader and writer use a ring in memory of 32768 bytes.
TEST_F(TrackMediaTest, NamedMediaGetAFileBufferAndLiveOnesARing)
{
    MediaPtr recorded = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    test::writeFileBytes(storage / "medias/a.mp3", "");
    ReferenceCountedObjectPtr<IFileReader> fileReader = recorded->createReader();
    EXPECT_NE(dynamic_cast<TrackMediaFileBufferReader*>(fileReader.get()), nullptr);

    MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    ReferenceCountedObjectPtr<IFileReader> ringReader = live->createReader();
    EXPECT_EQ(dynamic_cast<TrackMediaFileBufferReader*>(ringReader.get()), nullptr);
    EXPECT_FALSE(ringReader->EOS());
    EXPECT_EQ(live->createWriter()->getBufferSize(), 32768);
}

// The ring exists as long as a reader or writer holds it; the media alone does not keep it.
// Readers share one read position, so they divide the bytes between them instead of each getting
// the whole stream.
TEST_F(TrackMediaTest, ReadersAndWritersThatLiveAtOnceShareOneRing)
{
    MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    std::vector<unsigned char> bytes(32767);
    // The byte at index i is i modulo 256, so the first byte read tells the position: the second
    // reader has to start with 10.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    {
        ReferenceCountedObjectPtr<IFileWriter> writer = live->createWriter();
        ReferenceCountedObjectPtr<IFileReader> first = live->createReader();
        ReferenceCountedObjectPtr<IFileReader> second = live->createReader();
        ASSERT_EQ(writer->Write(bytes.data(), static_cast<unsigned long>(bytes.size())), 32767u);
        unsigned char out[10];
        ASSERT_EQ(first->Read(out, 10), 10u);
        ASSERT_EQ(second->Read(out, 10), 10u);
        EXPECT_EQ(out[0], 10) << "one read position: the second reader continues where the first stopped";
    }
    // All gone: the next request makes a fresh ring, which is buffering again.
    ReferenceCountedObjectPtr<IFileReader> reader = live->createReader();
    unsigned char out[10];
    // The old ring still had 32767 - 20 = 32747 unread bytes. Reading 0 shows that this is a new
    // one.
    EXPECT_EQ(reader->Read(out, 10), 0u);
}

// After the block only the reader is left of the live media, and reading from it must still work
// and still raise buffer notices for the listener added earlier.
TEST_F(TrackMediaTest, AReaderOutlivingItsMediaReferenceStillReports)
{
    ReferenceCountedObjectPtr<IFileReader> reader;
    MediaNotices notices;
    {
        MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
        live->addListener(&notices, notices.queue);
        reader = live->createReader();
        ReferenceCountedObjectPtr<IFileWriter> writer = live->createWriter();
        std::vector<unsigned char> bytes(32767);
        writer->Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    // Clears what adding the listener and writing have queued, so the next take() shows only what
    // the read causes.
    notices.take();
    unsigned char out[16];
    EXPECT_EQ(reader->Read(out, sizeof out), 16u);
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "buffer 32767 32767" }));
    // Released by hand because locals are destroyed in reverse order: notices would go first, and
    // the reader after it, while the media could still know the listener.
    reader = nullptr;
}

// The media's pointer to its track does not keep the track alive, so the track has to clear it,
// both when the media is removed and when the track itself is destroyed. Otherwise getTrack would
// return a dangling pointer.
TEST_F(TrackMediaTest, TheTrackPointerIsClearedWhenTheTrackLetsGo)
{
    MediaPtr media = TrackMedia::New(5, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    {
        ReferenceCountedObjectPtr<Track> track = new Track();
        media->setTrack(track.get());
        track->addTrackMedia(media);
        track->addTrackMedia(media);
        EXPECT_EQ(media->getTrack(), track.get());
        EXPECT_EQ(media->getITrack(), track.get());
        track->removeTrackMedia(media);
        EXPECT_EQ(track->getTrackMediaCount(), 0u) << "one call removes a media added twice";
        EXPECT_EQ(media->getTrack(), nullptr);

        media->setTrack(track.get());
        track->addTrackMedia(media);
    }
    EXPECT_EQ(media->getTrack(), nullptr) << "a destroyed track leaves no pointer behind";
}

// Round trip through a real TrackMedia row, in the column orders of the track repository.
class TrackMediaRowTest : public TrackMediaTest
{
protected:
    // The order must match the order in which toDB binds its values. It has 25 columns and as many
    // placeholders.
    static constexpr const char* insertSql =
        "INSERT INTO TrackMedia (TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, "
        "InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Partial, "
        "NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, "
        "SourceFeedHomepage, Created, Comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)";
    // Leaves out the name, content type and feed, which fromDB does not read; they are given to
    // TrackMedia::New instead. The caller appends the ID.
    static constexpr const char* selectFromStreamTag =
        "SELECT StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, "
        "SampleRate, LengthInFrames, FileSize, Partial, NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, "
        "Created, Comment FROM TrackMedia WHERE TrackMediaID = ";

    // Inserts the media as a new row and gives it the ID of that row. SQLite numbers parameters
    // from 1, so after 25 values column must stand at 26; another result means toDB and the SQL
    // have drifted apart.
    void store(ITrackMedia& media)
    {
        sqlite3_stmt* statement = nullptr;
        database->Prepare(insertSql, &statement);
        int column = 1;
        media.toDB(*database, statement, column);
        EXPECT_EQ(column, 26);
        media.setTrackMediaID(database->ExecInsert(&statement));
        sqlite3_finalize(statement);
    }

    // Builds a media with the given ID and name and fills in the rest from its row. Result columns
    // count from 0, so reading 18 of them leaves column at 18. The row must exist, as the step
    // result is only an EXPECT and reading goes on regardless.
    MediaPtr load(int64_t id, const std::string& filename)
    {
        MediaPtr media = TrackMedia::New(id, nullptr, "", "", filename, "audio/mpeg");
        sqlite3_stmt* statement = nullptr;
        database->Prepare(selectFromStreamTag + std::to_string(id), &statement);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        int column = 0;
        media->fromDB(*database, statement, column);
        EXPECT_EQ(column, 18);
        sqlite3_finalize(statement);
        return media;
    }
};

// Nearly every field gets a different value, so two swapped columns would show up. Writing was
// never marked as finished before storing, yet the loaded media is finished and no longer
// buffering: a row always describes a completed recording.
TEST_F(TrackMediaRowTest, StoredValuesComeBackAndTheMediaCountsAsFinished)
{
    ReferenceCountedObjectPtr<Track> track = new Track();
    track->setTrackID(42);
    ReferenceCountedObjectPtr<test::TestStation> station = new test::TestStation(9);
    MediaPtr media = TrackMedia::New(0, station, "Station", "http://station.example", "medias/a.mp3", "audio/aacp");
    media->setTrack(track.get());
    media->setStreamTag(1600000000);
    media->setStreamInOffset(777);
    media->setBegin(100, 200, 300, 2, 48000);
    media->setOutOffset(5000);
    media->setOutSample(6000);
    media->setLengthInFrames(7000);
    media->setFileSize(8000);
    media->setPartial(true);
    media->setNoPartialTrackCheck(false);
    media->setTrimmed(true);
    media->setPlayStatus(2);
    media->setCreated(Time(1600000123000));
    media->setComments("a comment");
    store(*media);

    // Reads the columns that load() does not return. The row comes back as one text with "|"
    // between the values; the station supplies 9 as the feed's ID and 1 as its kind.
    EXPECT_EQ(probe->row("SELECT TrackID, Filename, ContentType, SourceFeedID, SourceFeedKind, SourceFeedName, "
                         "SourceFeedHomepage FROM TrackMedia"),
              "42|medias/a.mp3|audio/aacp|9|1|Station|http://station.example");

    MediaPtr loaded = load(media->getTrackMediaID(), "medias/a.mp3");
    EXPECT_EQ(loaded->getStreamTag(), 1600000000);
    EXPECT_EQ(loaded->getStreamInOffset(), 777);
    EXPECT_EQ(loaded->getPrimeOffset(), 100);
    EXPECT_EQ(loaded->getInOffset(), 200);
    EXPECT_EQ(loaded->getInSample(), 300);
    EXPECT_EQ(loaded->getOutOffset(), 5000);
    EXPECT_EQ(loaded->getOutSample(), 6000);
    EXPECT_EQ(loaded->getSampleRate(), 48000);
    EXPECT_EQ(loaded->getLengthInFrames(), 7000);
    EXPECT_EQ(loaded->getFileSize(), 8000);
    EXPECT_TRUE(loaded->getPartial());
    EXPECT_FALSE(loaded->getNoPartialTrackCheck());
    EXPECT_TRUE(loaded->getNoTrackLengthCheck());
    EXPECT_TRUE(loaded->getTrimmed());
    EXPECT_EQ(loaded->getPlayStatus(), 2);
    EXPECT_EQ(loaded->getCreated(), Time(1600000123000));
    EXPECT_EQ(loaded->getComments(), "a comment");
    EXPECT_TRUE(loaded->getWritingHasFinished());
    EXPECT_FALSE(loaded->getIsBuffering());
    loaded->setPinned(true); // its file does not exist here; keep the rules from touching anything
}

// A size of 0 is stored as it is and only replaced on loading, by the 1234 bytes of the file on
// disk. The file therefore has to exist before load() is called. The first check also shows that a
// media without a station stores 0 for the feed's ID and kind.
TEST_F(TrackMediaRowTest, ANoStoredFileSizeTakesTheFilesSize)
{
    std::filesystem::create_directories(storage / "medias");
    test::writeFileBytes(storage / "medias/a.mp3", std::string(1234, 'x'));
    ReferenceCountedObjectPtr<Track> track = new Track();
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    media->setTrack(track.get());
    media->setFileSize(0);
    store(*media);
    EXPECT_EQ(probe->row("SELECT SourceFeedID, SourceFeedKind, FileSize FROM TrackMedia"), "0|0|0");
    MediaPtr loaded = load(media->getTrackMediaID(), "medias/a.mp3");
    EXPECT_EQ(loaded->getFileSize(), 1234);
    loaded->setPinned(true);
}

// A row needs a TrackID, so toDB throws when no track is set instead of storing a row that belongs
// to none.
TEST_F(TrackMediaRowTest, StoringWithoutATrackIsRefused)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    sqlite3_stmt* statement = nullptr;
    database->Prepare(insertSql, &statement);
    int column = 1;
    EXPECT_THROW(media->toDB(*database, statement, column), OrvaException);
    // The exception leaves the statement prepared, and SQLite refuses to close a connection that
    // still has open statements.
    sqlite3_finalize(statement);
}

} // namespace
} // namespace oc
