/*
 * Checks the radio station from input to use: reading JSON and database rows, writing the upload
 * form, accepting a recorder script, deciding on recording, column texts, logo locations and
 * merging a server copy. Many tests parse a JSON literal through station(); the merge tests do so
 * twice to get equal but independent objects and then change one side. The script test runs the
 * built-in fallback in a JavaScript engine against small replacements for its modules. The logo
 * test changes a process-wide directory and puts it back, and the last test shares the streams
 * between two threads.
 */
#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/scripting/oc_JavaScriptEngine.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_Radio.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <thread>

namespace oc
{

namespace
{
// Counts matches that do not overlap, since the search resumes behind each hit. The part must not
// be empty: the position would then never advance and the loop would not end.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Radio::New() returns null for text it cannot parse, so the message shows the JSON that was
// refused.
ReferenceCountedObjectPtr<Radio> station(const std::string& json)
{
    auto radio = Radio::New(json);
    EXPECT_NE(radio, nullptr) << json;
    return radio;
}

// Basis of the merge tests. It has a server number other than 0 and no playlists, both of which
// the merge requires before it takes over values. "lc" is in seconds, so the time stamp equals
// Time(1000000), and the two streams let a test see whether the merge emptied them.
const char* const kDirectoryStation = R"({"id": 42, "tx": "Station", "lc": 1000, "l": "logo", "lr": "r.png",
    "li": "info", "st": "Rock Pop", "de": "About", "ho": "http://h", "ci": "City", "cid": 5, "ac": true,
    "pm": true, "mi": false, "fo": 1, "br": 128, "kw": "words", "di": false, "oc": 1,
    "sl": [{"id": 1, "url": "http://h/one"}, {"id": 2, "url": "http://h/two"}]})";

// rapidjson keeps members in the order in which they were added, so the result also shows the
// order of writing.
std::vector<std::string> keysOf(const rapidjson::Value& object)
{
    std::vector<std::string> keys;
    for (const auto& member : object.GetObject())
        keys.emplace_back(member.name.GetString());
    return keys;
}

// Encodes the bytes by their counted length, so UTF-8 sequences go in unchanged.
std::string base64(const std::string& text)
{
    return Crypto::Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// A null hash leaves the "rph" member out entirely, which is how the test produces a script
// without a verification value.
std::string withRecorderScript(const std::string& script, const std::string* hash)
{
    std::string json = R"({"id": 7, "tx": "S", "rp": ")" + base64(script) + "\"";
    if (hash != nullptr)
        json += R"(, "rph": ")" + *hash + "\"";
    return json + "}";
}
} // namespace

TEST(RadioJson, AnObjectWithoutMembersGivesAnActiveEmptyStation)
{
    // An array is valid JSON but has no members to read. It is treated like the empty object and
    // not refused like broken text.
    for (const char* text : { "{}", "[]" })
    {
        auto radio = station(text);
        EXPECT_EQ(radio->getKind(), 1);
        EXPECT_TRUE(radio->isRadioStation());
        EXPECT_EQ(radio->getServerID(), 0);
        EXPECT_EQ(radio->getID(), 0);
        // Active is the one flag here that starts out true; a station whose JSON omits "ac" counts
        // as active.
        EXPECT_TRUE(radio->Active());
        EXPECT_FALSE(radio->Disabled());
        EXPECT_FALSE(radio->ProvidesMetadata());
        EXPECT_EQ(radio->Format(), FeedFormat::Unknown);
        EXPECT_EQ(radio->Bitrate(), 0);
        EXPECT_EQ(radio->getCountryID(), 0);
        EXPECT_TRUE(radio->GenreList().empty());
        EXPECT_TRUE(radio->Playlists().empty());
        EXPECT_TRUE(radio->Streams().empty());
        EXPECT_TRUE(radio->getLanguages().empty());
        EXPECT_EQ(radio->getRecorderScriptingPlugin(), "");
        EXPECT_EQ(radio->getRecorderScriptingPluginDefault(), "");
        EXPECT_EQ(radio->getPreferedRecordingMode(), 0);
        // A station counts as one feed itself, whereas an empty personal radio reports 0.
        EXPECT_EQ(radio->getFeedCount(), 1);
    }
}

TEST(RadioJson, AFormatNumberOutsideTheKnownFormatsIsNotClassified)
{
    // An unlisted number must become Unknown and not be cast to the enumeration as it is; 3 is
    // still a known format.
    EXPECT_EQ(station(R"({"fo": 4})")->Format(), FeedFormat::Unknown);
    EXPECT_EQ(station(R"({"fo": 3})")->Format(), FeedFormat::Ogg);
}

TEST(RadioJson, TextThatIsNoJsonGivesNull)
{
    // Truncated and empty texts give a null pointer, so callers have to test the result. That
    // differs from "{}", which gives a station with default values.
    EXPECT_EQ(Radio::New(std::string("{\"id\": ")), nullptr);
    EXPECT_EQ(Radio::New(std::string("")), nullptr);
    EXPECT_NE(Radio::New(std::string(kDirectoryStation)), nullptr);
}

TEST(RadioJson, ReadsEveryMemberAndWritesTheUploadFormInOrder)
{
    // The flags are set against their defaults, and several IDs exceed 32 bits: 4294967297 is 2^32
    // + 1 and would be cut to 1. The lone 5 in "gl" is no object and has to be skipped without
    // losing the genre before it.
    const char* text = R"({"id": 8589934593, "tx": "Station", "st": "Jazz", "cr": 1500000000, "lc": 1600000000,
        "l": "logo", "lr": "r.png", "li": "info", "ac": false, "di": true, "ir": true, "re": true, "pm": true,
        "mi": true, "fo": 2, "br": 96, "oc": 3, "ci": "Berlin", "cid": 4294967297, "de": "About", "kw": "k",
        "rn": "notes", "ho": "http://h",
        "gl": [{"rid": 8589934593, "gid": 12, "tx": "Jazz"}, 5],
        "pl": [{"id": 3, "rid": 8589934593, "url": "http://h/l.pls", "br": 96}],
        "sl": [{"id": 4, "rid": 8589934593, "url": "http://h/s", "fmt": 2}],
        "ll": [{"rid": 8589934593, "lid": 2, "tx": "Deutsch"}]})";
    auto radio = station(text);
    EXPECT_EQ(radio->getServerID(), 8589934593LL);
    EXPECT_EQ(radio->getName(), "Station");
    EXPECT_EQ(radio->getGenres(), "Jazz");
    // The JSON counts seconds and Time counts milliseconds, hence the factor of 1000.
    EXPECT_EQ(radio->getServerLastChanged().toMilliseconds(), 1600000000000LL);
    EXPECT_FALSE(radio->Active());
    EXPECT_TRUE(radio->Disabled());
    EXPECT_TRUE(radio->InReview());
    EXPECT_TRUE(radio->Reviewed());
    EXPECT_TRUE(radio->ProvidesMetadata());
    EXPECT_TRUE(radio->ArtistTitleMetadataInverted());
    EXPECT_EQ(radio->Format(), FeedFormat::AAC);
    EXPECT_EQ(radio->Bitrate(), 96);
    EXPECT_EQ(radio->OfflineCount(), 3);
    EXPECT_EQ(radio->getCity(), "Berlin");
    EXPECT_EQ(radio->getCountryID(), 4294967297LL);
    EXPECT_EQ(radio->ReviewNotes(), "notes");
    EXPECT_EQ(radio->Keywords(), "k");
    // The size checks are ASSERTs because the line after each of them reads element 0.
    ASSERT_EQ(radio->GenreList().size(), 1u);
    EXPECT_EQ(radio->GenreList()[0].Name(), "Jazz");
    ASSERT_EQ(radio->Playlists().size(), 1u);
    EXPECT_EQ(radio->Playlists()[0].Url(), "http://h/l.pls");
    ASSERT_EQ(radio->Streams().size(), 1u);
    EXPECT_EQ(radio->Streams()[0].Format(), FeedFormat::AAC);
    ASSERT_EQ(radio->getLanguages().size(), 1u);
    EXPECT_EQ(radio->getLanguages()[0].getLanguageID(), 2);
    // The JSON has no recording mode, so the station starts with 0, the value for "no deviation
    // from the default".
    EXPECT_EQ(radio->getPreferedRecordingMode(), 0);

    rapidjson::Document out(rapidjson::kObjectType);
    // Writes into the given document, below a single member "radio", using that document's
    // allocator.
    radio->ToJson(out, out.GetAllocator());
    ASSERT_TRUE(out.HasMember("radio"));
    const rapidjson::Value& upload = out["radio"];
    // Comparing the complete key list finds missing, additional and reordered members in one step.
    // A new upload member has to be entered here at its position.
    const std::vector<std::string> order { "id",  "l",  "lr", "li", "tx", "st", "de", "kw", "oc",
                                           "ac",  "di", "ir", "re", "rn", "pm", "mi", "ho", "ci",
                                           "cid", "fo", "br", "cr", "lc", "gl", "pl", "sl", "ll" };
    EXPECT_EQ(keysOf(upload), order);
    rapidjson::Document in;
    in.Parse(text);
    // These members must return exactly as they were read, including "cr" and "lc", which are
    // converted back to seconds. "gl", "pl" and "sl" are checked separately below; "gl" could not
    // be equal anyway, as its invalid entry was dropped.
    for (const char* key : { "id", "l",  "lr", "li", "tx", "st", "de",  "kw", "oc", "ac", "di", "ir",
                             "re", "rn", "pm", "mi", "ho", "ci", "cid", "fo", "br", "cr", "lc", "ll" })
        EXPECT_EQ(upload[key], in[key]) << key;
    EXPECT_EQ(upload["gl"].Size(), 1u);
    EXPECT_EQ(upload["pl"][0]["url"], "http://h/l.pls");
    EXPECT_EQ(upload["sl"][0]["url"], "http://h/s");
    EXPECT_FALSE(upload.HasMember("rp"));
}

TEST(RadioJson, UploadFormLeavesOutUnsetTimes)
{
    auto radio = Radio::New();
    rapidjson::Document out(rapidjson::kObjectType);
    radio->ToJson(out, out.GetAllocator());
    // An unset time is left out instead of being written as a number that would read as a real
    // date.
    EXPECT_FALSE(out["radio"].HasMember("cr"));
    EXPECT_FALSE(out["radio"].HasMember("lc"));
    EXPECT_TRUE(out["radio"]["ac"].IsTrue());
}

TEST(RadioRecorderScript, KeptOnlyWithTheMatchingVerificationValue)
{
    // The two bytes at the end form one non-ASCII character, so hashing and Base64 decoding have
    // to work on bytes.
    const std::string script = "var x = 1; // \xc3\xa4";
    const std::string right = Crypto::RecorderScriptingPluginHash(script);
    // A well-formed hash of the same script, but made by the plain SHA-256 function. It must not
    // match the value that RecorderScriptingPluginHash() computes.
    const std::string wrong = Crypto::SHA256Hash(script);
    struct Case
    {
        const char* what;
        const std::string* hash;
        bool kept;
    };
    for (const Case& c :
         { Case { "right", &right, true }, Case { "wrong", &wrong, false }, Case { "missing", nullptr, false } })
    {
        // A new capture for each case, started before the station is built because the constructor
        // does the tracing. Errors from one case therefore do not count in the next.
        test::TraceCapture trace(CTracer::ERROR);
        auto radio = station(withRecorderScript(script, c.hash));
        EXPECT_EQ(radio->getRecorderScriptingPluginDefault(), c.kept ? script : "") << c.what;
        // An accepted script from the JSON goes into the default slot. The station's own script
        // stays empty in each case.
        EXPECT_EQ(radio->getRecorderScriptingPlugin(), "") << c.what;
        const std::string traced = trace.text();
        // A rejected script is traced once, an accepted one not at all; the station itself is
        // created either way.
        EXPECT_EQ(countOf(traced, " ERROR "), c.kept ? 0u : 1u) << c.what << traced;
        if (!c.kept)
        {
            const std::string received = c.hash == nullptr ? std::string() : *c.hash;
            // The line end is part of the search text, so the message has to stop right after the
            // received value.
            EXPECT_NE(traced.find("Radio::Radio Recorder plugin validation failed for " + received + "\r\n"),
                      std::string::npos)
                << traced;
        }
    }
}

TEST(RadioRecorderScript, FallbackTracesMetadataAndNewTracksAndSanitizesLabels)
{
    const std::string& fallback = Radio::getRecorderScriptingPluginFallback();
    ASSERT_FALSE(fallback.empty());
    // One engine serves the whole test: the globals defined by one eval() call are used by the
    // next.
    auto engine = JavaScriptEngine::Create();
    std::string error;
    // The recorder and tracer modules belong to the recording side; small stand-ins record what the script does.
    const char* standIns = R"js(
        var traced = [];
        var fakeTracer = { info: function (text) { traced.push(text); } };
        require = function (id) { if (id !== 'tracer') throw new Error('unexpected module ' + id); return fakeTracer; };
        var handlers = {};
        var recorder = {
            artist: ' Artist ', title: 'Title',
            on: function (name) {
                return {
                    subscribe: function (f) { (handlers[name] = handlers[name] || []).push(f); },
                    broadcast: function () { (handlers[name] || []).forEach(function (f) { f(); }); }
                };
            },
            getFeedName: function () { return 'Feed'; },
            getMetadata: function () { return "StreamTitle='Artist - Title';"; },
            getMetadataArtist: function () { return this.artist; },
            setMetadataArtist: function (text) { this.artist = text; },
            getMetadataTitle: function () { return this.title; },
            setMetadataTitle: function (text) { this.title = text; },
            getSanitizedArtistTitleString: function (text) { return text.trim(); },
            getCurrentTrackArtist: function () { return 'Old'; },
            getCurrentTrackTitle: function () { return 'Song'; }
        };
        function result() { return { traced: traced, artist: recorder.artist, title: recorder.title }; }
    )js";
    // The replacements must be in place first, since the script and the handlers it subscribes use
    // "recorder" and "require". Only after the script has run are there handlers for the
    // broadcasts below.
    ASSERT_TRUE(engine->eval(standIns, error)) << error;
    ASSERT_TRUE(engine->eval(fallback, error)) << error;
    ASSERT_TRUE(engine->eval("recorder.on('Metadata').broadcast(); recorder.on('NewTrack').broadcast();", error))
        << error;
    std::string json;
    // The result comes back as JSON text, which is parsed so that the texts can be compared
    // without their escaping.
    ASSERT_TRUE(engine->call("result", "null", json, error)) << error;
    rapidjson::Document out;
    out.Parse(json.c_str());
    ASSERT_TRUE(out.IsObject()) << json;
    EXPECT_STREQ(out["artist"].GetString(), "Artist");
    EXPECT_STREQ(out["title"].GetString(), "Title");
    // One line for the metadata, one for the changed artist and one for the new track. The title
    // needs no trimming and so adds no line.
    ASSERT_EQ(out["traced"].Size(), 3u) << json;
    EXPECT_STREQ(out["traced"][0].GetString(), "recorder.onMetadata: \"Feed\". \"StreamTitle='Artist - Title';\"");
    EXPECT_STREQ(out["traced"][1].GetString(),
                 "recorder.onMetadata: \"Feed\". Changing artist from \" Artist \" to \"Artist\"");
    EXPECT_STREQ(out["traced"][2].GetString(), "recorder.onNewTrack: \"Feed\". Recording \"Old\" - \"Song\"");
}

TEST(RadioRecording, DecisionFollowsTheDeviationElseTheMetadataDefault)
{
    struct Case
    {
        bool providesMetadata;
        int32_t mode;
        bool record;
    };
    // Modes 0 and 1 follow the metadata flag, 2 records in spite of missing metadata, and 3 does
    // not record although metadata is there.
    for (const Case& c : { Case { true, 0, true }, Case { false, 0, false }, Case { false, 1, false },
                           Case { true, 1, true }, Case { false, 2, true }, Case { true, 3, false } })
    {
        auto radio = Radio::New();
        radio->ProvidesMetadata(c.providesMetadata);
        radio->setPreferedRecordingMode(c.mode);
        // Starts with the opposite of the expected answer, so a call that leaves its output
        // untouched fails.
        bool record = !c.record;
        radio->getPreferedRecordingMode(record);
        EXPECT_EQ(record, c.record) << c.mode;
        bool tracksOnly = true, live = false, split = !c.record;
        // A station always resumes live and not with its tracks only; the split flag is the same
        // decision as the recording one above.
        radio->getResumePlayModeFlags(tracksOnly, live, split);
        EXPECT_FALSE(tracksOnly);
        EXPECT_TRUE(live);
        EXPECT_EQ(split, c.record) << c.mode;
    }
}

TEST(RadioRecording, UpdateStoresOnlyADeviationFromTheDefault)
{
    struct Case
    {
        bool providesMetadata;
        bool record;
        int32_t stored;
    };
    // A wish that agrees with the metadata flag is stored as 0, so it goes on following the flag.
    // Recording without metadata is stored as 2, and not recording despite metadata as 3.
    for (const Case& c :
         { Case { true, true, 0 }, Case { false, true, 2 }, Case { true, false, 3 }, Case { false, false, 0 } })
    {
        auto radio = Radio::New();
        radio->ProvidesMetadata(c.providesMetadata);
        // An old value has to be overwritten even when the result is 0; a method that wrote
        // deviations only would leave the 7.
        radio->setPreferedRecordingMode(7);
        radio->updatePreferedRecordingMode(c.record);
        EXPECT_EQ(radio->getPreferedRecordingMode(), c.stored) << c.providesMetadata << c.record;
        // Reading back must give the wish that was passed in, which ties the two methods to the
        // same meaning of the numbers.
        bool record = !c.record;
        radio->getPreferedRecordingMode(record);
        EXPECT_EQ(record, c.record);
    }
}

TEST(RadioColumns, TextsPerColumn)
{
    auto radio = Radio::New();
    radio->setName("Name");
    radio->setGenres("Rock");
    radio->Description("About");
    radio->Bitrate(128);
    struct Case
    {
        FeedFormat::FeedFormatType format;
        const char* four;
        const char* five;
    };
    // Ogg and Unknown have no format text, so the combined column begins with the rate and has no
    // leading space.
    for (const Case& c :
         { Case { FeedFormat::MP3, "MP3", "MP3 128 kbps" }, Case { FeedFormat::AAC, "AAC", "AAC 128 kbps" },
           Case { FeedFormat::Ogg, "", "128 kbps" }, Case { FeedFormat::Unknown, "", "128 kbps" } })
    {
        radio->Format(c.format);
        EXPECT_EQ(radio->getColumnString(RadioColumn::format), c.four);
        EXPECT_EQ(radio->getColumnString(RadioColumn::formatAndBitRate), c.five);
    }
    EXPECT_EQ(radio->getColumnString(RadioColumn::name), "Name");
    EXPECT_EQ(radio->getColumnString(RadioColumn::genres), "Rock");
    EXPECT_EQ(radio->getColumnString(RadioColumn::bitRate), "128 kbps");
    EXPECT_EQ(radio->getColumnString(RadioColumn::description), "About");
    // Numbers without a column, cast to the enumeration, give an empty text.
    EXPECT_EQ(radio->getColumnString(RadioColumn::Id(0)), "");
    EXPECT_EQ(radio->getColumnString(RadioColumn::Id(7)), "");

    // A rate that is not known shows no figure, never "0 kbps".
    radio->Bitrate(0);
    for (const Case& c : { Case { FeedFormat::MP3, "MP3", "MP3" }, Case { FeedFormat::Unknown, "", "" } })
    {
        radio->Format(c.format);
        EXPECT_EQ(radio->getColumnString(RadioColumn::bitRate), "");
        // With the rate missing, the combined column is the format alone, with no space left at
        // its end.
        EXPECT_EQ(radio->getColumnString(RadioColumn::formatAndBitRate), c.five);
    }
}

TEST(RadioLogo, OnlyAPlainFileNameGivesAnAddressAndAPathBelowStations)
{
    test::TempDir dir;
    // The storage directory is shared by the process, so the old value is remembered for the end
    // of the test.
    const File previous = SystemInfo::getStorageDirectory();
    SystemInfo::setStorageDirectory(File(dir.path().string()));
    auto radio = Radio::New();
    // The names contain separators of either style, a line break or just dots, or are empty. Each
    // must give neither an address nor a path, because joined to a folder such a name could point
    // outside it.
    for (const char* name : { "", "../x.png", "a/b.png", "..", ".", "a\\b.png", "x\ny.png", "/etc/passwd" })
    {
        radio->setLogoRendered(name);
        EXPECT_EQ(radio->getLogoUrl(), "") << name;
        EXPECT_EQ(radio->getLogoPath().getFullPathName(), "") << name;
    }
    radio->setLogoRendered("logo_17.png");
    // A plain name lands in the "stations" folder below the storage directory.
    EXPECT_EQ(radio->getLogoPath().getFullPathName(), (dir.path() / "stations" / "logo_17.png").string());
    // The address depends on the current language, so the expected value is built with the same
    // call instead of being written out.
    EXPECT_EQ(radio->getLogoUrl(), HttpUtils::StationImagesUrl(SystemInfo::getLanguage()) + "/logo_17.png");
    // The checks above are EXPECTs, which let the test go on after a failure, so the old directory
    // is restored in that case too.
    SystemInfo::setStorageDirectory(previous);
}

TEST(RadioDatabase, TheRowConstructorReadsTheSelectColumnsByPosition)
{
    test::TempDir dir;
    auto db = OrvaneDatabase::Init((dir / "Orvane.db").string());
    // Neighbouring texts differ, and the large IDs exceed 32 bits, so swapped columns and
    // shortened numbers are noticed.
    db->ExecNonQuery(
        "INSERT INTO Radio (RadioID, ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, "
        "Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, "
        "City, CountryID, Format, Bitrate, UserStarted, UserRecorded, Favorite, FavoriteSortOrder, LastFeedActivity, "
        "TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault) VALUES (17, "
        "8589934593, 1600000000, 'logo', 'r.png', 'info', 'Name', 'Rock', 'About', 0, 1, 1, 1, 3, 'http://h', "
        "'City', 4294967297, 2, 96, 1, 1, 1, 4, 1700000000, 'track', 'own', 'default')");
    sqlite3_stmt* statement = nullptr;
    // The row constructor reads by position, so this order has to agree with it. The names play no
    // part: exchanging two columns here would quietly exchange two values.
    db->Prepare("SELECT R.RadioID, R.ServerID, R.ServerLastChanged, R.Logo, R.LogoRendered, R.LogoInfo, R.Name, "
                "R.Genres, R.Description, R.Active, R.Disabled, R.ProvidesMetadata, R.ArtistTitleMetadataInverted, "
                "R.PreferedPlayMode, R.Homepage, R.City, R.CountryID, R.Format, R.Bitrate, R.UserStarted, "
                "R.UserRecorded, R.Favorite, R.FavoriteSortOrder, R.LastFeedActivity, R.TrackSourceScriptingPlugin, "
                "R.RecorderScriptingPlugin, R.RecorderScriptingPluginDefault FROM Radio R WHERE R.RadioID = 17",
                &statement);
    ASSERT_EQ(db->Step(&statement), SQLITE_ROW);
    // Reads the current row and so has to run between Step() and Finalize().
    auto radio = Radio::New(ReferenceCountedObjectPtr<Database>(db.get()), statement);
    db->Finalize(&statement);

    EXPECT_EQ(radio->getKind(), 1);
    EXPECT_EQ(radio->getID(), 17);
    EXPECT_EQ(radio->getServerID(), 8589934593LL);
    EXPECT_EQ(radio->getServerLastChanged().toMilliseconds(), 1600000000000LL);
    EXPECT_EQ(radio->getLogo(), "logo");
    EXPECT_EQ(radio->getLogoRendered(), "r.png");
    EXPECT_EQ(radio->getLogoInfo(), "info");
    EXPECT_EQ(radio->getName(), "Name");
    EXPECT_EQ(radio->getGenres(), "Rock");
    EXPECT_EQ(radio->Description(), "About");
    EXPECT_FALSE(radio->Active());
    EXPECT_TRUE(radio->Disabled());
    EXPECT_TRUE(radio->ProvidesMetadata());
    EXPECT_TRUE(radio->ArtistTitleMetadataInverted());
    // The recording mode is kept in the column named PreferedPlayMode.
    EXPECT_EQ(radio->getPreferedRecordingMode(), 3);
    EXPECT_EQ(radio->Homepage(), "http://h");
    EXPECT_EQ(radio->getCity(), "City");
    EXPECT_EQ(radio->getCountryID(), 4294967297LL);
    EXPECT_EQ(radio->Format(), FeedFormat::AAC);
    EXPECT_EQ(radio->Bitrate(), 96);
    EXPECT_TRUE(radio->getUserStarted());
    EXPECT_TRUE(radio->getUserRecorded());
    EXPECT_TRUE(radio->getFavorite());
    EXPECT_EQ(radio->getFavoriteSortOrder(), 4);
    EXPECT_EQ(radio->getLastFeedActivity().toMilliseconds(), 1700000000000LL);
    EXPECT_EQ(radio->getTrackSourceScriptingPlugin(), "track");
    // The station's own script and the default one are separate columns and must not be mixed up;
    // the merge replaces only the default.
    EXPECT_EQ(radio->getRecorderScriptingPlugin(), "own");
    EXPECT_EQ(radio->getRecorderScriptingPluginDefault(), "default");
    // Values that the query does not supply keep their defaults, and the streams are not loaded
    // with the row.
    EXPECT_FALSE(radio->InReview());
    EXPECT_EQ(radio->Keywords(), "");
    EXPECT_EQ(radio->OfflineCount(), 0);
    EXPECT_TRUE(radio->Streams().empty());
}

TEST(RadioMerge, UserDefinedOrPlaylistStationsOnlyHandTheirLocalStateToTheCopy)
{
    auto userDefined = station(kDirectoryStation);
    // Server number 0 marks a station that the user defined, so there is no directory entry whose
    // values could be taken over.
    userDefined->setServerID(0);
    auto withPlaylist = station(kDirectoryStation);
    // One playlist is enough to keep the stored values, even with a valid server number.
    withPlaylist->Playlists().push_back(RadioPlaylist());
    for (auto& stored : { userDefined, withPlaylist })
    {
        stored->setFavorite(true);
        stored->setLastFeedActivity(Time(123000));
        auto server = station(kDirectoryStation);
        server->setName("Other");
        server->setServerLastChanged(Time(99000));
        // False although name and time stamp differ: the stored station keeps its values and its
        // streams.
        EXPECT_FALSE(stored->mergeServerState(*server));
        EXPECT_EQ(stored->getName(), "Station");
        EXPECT_EQ(stored->Streams().size(), 2u);
        // Here the data flows the other way: the favourite mark and the last activity pass from
        // the stored station to the server copy, so the argument is changed by the call.
        EXPECT_TRUE(server->getFavorite());
        EXPECT_EQ(server->getLastFeedActivity(), Time(123000));
    }
}

TEST(RadioMerge, ANewTimeStampIsAChangeAndEmptiesTheStreams)
{
    auto stored = station(kDirectoryStation);
    auto same = station(kDirectoryStation);
    EXPECT_FALSE(stored->mergeServerState(*same));
    EXPECT_EQ(stored->Streams().size(), 2u);

    auto newer = station(kDirectoryStation);
    // The literal's time stamp is 1000 seconds, that is Time(1000000), so this value differs from
    // it.
    newer->setServerLastChanged(Time(2000000));
    EXPECT_TRUE(stored->mergeServerState(*newer));
    EXPECT_EQ(stored->getServerLastChanged(), Time(2000000));
    // The streams are emptied and not replaced by those of the server copy, which keeps its two.
    // Code that needs streams after such a merge has to set them again.
    EXPECT_TRUE(stored->Streams().empty());
    EXPECT_EQ(newer->Streams().size(), 2u);
}

TEST(RadioMerge, EachMergedValueAloneIsAChangeAndIsTaken)
{
    using Change = std::function<void(Radio&)>;
    using Same = std::function<bool(const Radio&, const Radio&)>;
    struct Case
    {
        const char* what;
        Change change;
        // Tells whether the value of this row is equal on both stations; used before the merge and
        // after it.
        Same same;
    };
    // Each row changes one value on the server side and leaves the time stamp alone. A value added
    // to the merge needs a row here, or forgetting to compare or copy it goes unnoticed.
    const Case cases[] = {
        { "name", [](Radio& r) { r.setName("N"); },
          [](const Radio& a, const Radio& b) { return a.getName() == b.getName(); } },
        { "logo", [](Radio& r) { r.setLogo("L"); },
          [](const Radio& a, const Radio& b) { return a.getLogo() == b.getLogo(); } },
        { "logo rendered", [](Radio& r) { r.setLogoRendered("x.png"); },
          [](const Radio& a, const Radio& b) { return a.getLogoRendered() == b.getLogoRendered(); } },
        { "logo info", [](Radio& r) { r.setLogoInfo("I"); },
          [](const Radio& a, const Radio& b) { return a.getLogoInfo() == b.getLogoInfo(); } },
        { "genres", [](Radio& r) { r.setGenres("Jazz"); },
          [](const Radio& a, const Radio& b) { return a.getGenres() == b.getGenres(); } },
        { "description", [](Radio& r) { r.Description("D"); },
          [](const Radio& a, const Radio& b) { return a.Description() == b.Description(); } },
        { "homepage", [](Radio& r) { r.Homepage("http://o"); },
          [](const Radio& a, const Radio& b) { return a.Homepage() == b.Homepage(); } },
        { "city", [](Radio& r) { r.setCity("C"); },
          [](const Radio& a, const Radio& b) { return a.getCity() == b.getCity(); } },
        { "country", [](Radio& r) { r.setCountryID(4294967297LL); },
          [](const Radio& a, const Radio& b) { return a.getCountryID() == b.getCountryID(); } },
        { "active", [](Radio& r) { r.Active(false); },
          [](const Radio& a, const Radio& b) { return a.Active() == b.Active(); } },
        { "metadata", [](Radio& r) { r.ProvidesMetadata(false); },
          [](const Radio& a, const Radio& b) { return a.ProvidesMetadata() == b.ProvidesMetadata(); } },
        { "inverted", [](Radio& r) { r.ArtistTitleMetadataInverted(true); },
          [](const Radio& a, const Radio& b)
          { return a.ArtistTitleMetadataInverted() == b.ArtistTitleMetadataInverted(); } },
        { "format", [](Radio& r) { r.Format(FeedFormat::Ogg); },
          [](const Radio& a, const Radio& b) { return a.Format() == b.Format(); } },
        { "bitrate", [](Radio& r) { r.Bitrate(64); },
          [](const Radio& a, const Radio& b) { return a.Bitrate() == b.Bitrate(); } },
        { "directory script", [](Radio& r) { r.setRecorderScriptingPluginDefault("var a;"); },
          [](const Radio& a, const Radio& b)
          { return a.getRecorderScriptingPluginDefault() == b.getRecorderScriptingPluginDefault(); } },
    };
    for (const Case& c : cases)
    {
        auto stored = station(kDirectoryStation);
        auto server = station(kDirectoryStation);
        c.change(*server);
        // Makes sure that the change really differs from the literal; otherwise the check after
        // the merge would pass without proving anything.
        ASSERT_FALSE(c.same(*stored, *server)) << c.what;
        EXPECT_TRUE(stored->mergeServerState(*server)) << c.what;
        EXPECT_TRUE(c.same(*stored, *server)) << c.what;
        // Without a new time stamp the streams stay, even though the merge reports a change.
        EXPECT_EQ(stored->Streams().size(), 2u) << c.what;
    }
}

TEST(RadioMerge, ValuesOutsideTheMergeAreNoChangeAndStayLocal)
{
    using Change = std::function<void(Radio&)>;
    // The counterpart of the table above: these values may differ on the server side without
    // counting as a change, and the stored station keeps its own.
    const std::pair<const char*, Change> cases[] = {
        { "keywords", [](Radio& r) { r.Keywords("other"); } },
        { "disabled", [](Radio& r) { r.Disabled(true); } },
        { "review",
          [](Radio& r)
          {
              r.InReview(true);
              r.Reviewed(true);
              r.ReviewNotes("n");
          } },
        { "offline count", [](Radio& r) { r.OfflineCount(9); } },
        { "lists",
          [](Radio& r)
          {
              r.GenreList().push_back(RadioGenre());
              r.getLanguages().push_back(RadioLanguage());
          } },
        { "streams", [](Radio& r) { r.Streams({}); } },
        { "user script and mode",
          [](Radio& r)
          {
              // The user's script and recording mode stay local, unlike the default script, which
              // is merged.
              r.setRecorderScriptingPlugin("var b;");
              r.setPreferedRecordingMode(3);
          } },
        { "local state",
          [](Radio& r)
          {
              r.setUserStarted(true);
              r.setUserRecorded(true);
              r.setFavoriteSortOrder(5);
              // The local ID must survive the merge, since the server copy has no claim on the
              // stored station's identity.
              r.setID(99);
          } },
    };
    for (const auto& [what, change] : cases)
    {
        auto stored = station(kDirectoryStation);
        auto server = station(kDirectoryStation);
        change(*server);
        EXPECT_FALSE(stored->mergeServerState(*server)) << what;
        // The checks below run for each row, so a change in one value that spills over into
        // another is found as well.
        EXPECT_EQ(stored->Keywords(), "words") << what;
        EXPECT_FALSE(stored->Disabled()) << what;
        EXPECT_FALSE(stored->InReview()) << what;
        EXPECT_EQ(stored->OfflineCount(), 1) << what;
        EXPECT_TRUE(stored->GenreList().empty()) << what;
        EXPECT_EQ(stored->Streams().size(), 2u) << what;
        EXPECT_EQ(stored->getRecorderScriptingPlugin(), "") << what;
        EXPECT_EQ(stored->getPreferedRecordingMode(), 0) << what;
        EXPECT_FALSE(stored->getUserStarted()) << what;
        EXPECT_EQ(stored->getID(), 0) << what;
    }
}

TEST(RadioStreamsShared, CopiesOnOneThreadWhileAnotherMergesAndReplaces)
{
    auto stored = station(kDirectoryStation);
    auto server = station(kDirectoryStation);
    RadioStream stream;
    stream.Url("http://h/new");
    // Two streams, as many as in the literal, so the stored station has the same number before the
    // loop and after each round.
    const std::vector<RadioStream> renewed { stream, stream };
    std::atomic<bool> done { false };
    std::atomic<size_t> copies { 0 };
    std::thread feed(
        [&]
        {
            while (!done.load())
            {
                // Goes over a copy, so the other thread may replace the list meanwhile. An empty
                // address would mean that a half-changed entry was seen.
                for (const RadioStream& copy : stored->Streams())
                    EXPECT_FALSE(copy.Url().empty());
                // Changes the entries in the station's own list through the callback; changes to
                // the copy returned by Streams() would not reach the station.
                stored->updateStreams(
                    [](std::vector<RadioStream>& list)
                    {
                        for (RadioStream& s : list)
                            s.setRadioID(1);
                    });
                ++copies;
            }
        });
    // At least 2000 rounds, and more until the other thread has made one pass, so that the two are
    // certain to have overlapped.
    for (int i = 0; i < 2000 || copies.load() == 0; ++i)
    {
        // The stamp must differ from that of the round before, or the merge would return false.
        // Differing is enough: the first value, 5000, is lower than the initial 1000000 and still
        // counts as a change.
        server->setServerLastChanged(Time(5000 + i * 1000LL));
        EXPECT_TRUE(stored->mergeServerState(*server));
        // The merge has just emptied the streams. Filling them again ends each round with two,
        // which the final check relies on.
        stored->Streams(renewed);
    }
    // Set before join(), because the thread leaves its loop only when it reads this flag.
    done = true;
    feed.join();
    EXPECT_EQ(stored->Streams().size(), 2u);
}

} // namespace oc
