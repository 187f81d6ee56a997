// The Recording page on the real engine root: two stations streaming from Debian's Icecast fed by ffmpeg,
// recorded split in the background, then removed from the list together.
#include "../nowplaying/oc_RecordingsFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/recording/oc_RecordingListCell.h"
#include "oc_juceui/recording/oc_RecordingPanel.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"

#include <filesystem>
#include <fstream>

namespace oc::test
{
namespace
{

// Counts this process's threads by the name Linux keeps in /proc/self/task/<id>/comm. The kernel
// cuts that name to 15 characters, so a wanted name must be no longer; "Ice One" has 7. A thread
// that ends during the walk yields an empty name and is not counted.
size_t recordingThreadsNamed(const std::string& wanted)
{
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == wanted ? 1 : 0;
    }
    return count;
}

class RecordingIcecastTest : public RecordingsFixture
{
protected:
    RecordingIcecastTest()
    {
        Options::WifiRecordingOnly(false);
        // Two seconds of noise from a fixed seed, encoded at 128 kbit/s, which is about 32,000
        // bytes. Without an ID3v2 tag and Xing header the file starts directly with audio frames.
        ffmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=44100:a=0.3:seed=5", "-ac", "2", "-c:a", "libmp3lame",
                 "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", fixture.string() });
    }

    // A test that stops early may leave no page, hence the check. The page must be closed before
    // it is deleted.
    ~RecordingIcecastTest() override
    {
        if (page != nullptr)
            page->aboutToClose();
        page.reset();
    }

    // The mount is fed before the station enters the library, so its address already has a source
    // when recording starts. The object returned is the one the library reported as added, not the
    // local station.
    ReferenceCountedObjectPtr<OVTrackSource> icecastStation(const std::string& name, const std::string& mount)
    {
        IcecastServer::SourceInfo info;
        info.name = name;
        icecast.startSource(mount, fixture, info);
        auto station = Radio::New();
        station->setName(name);
        std::vector<RadioStream> streams(1);
        streams[0].Url(icecast.url(mount));
        station->Streams(streams);
        // Counted before the request, so that the wait ends on this addition and not on an earlier
        // one.
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
    }

    RecordingListCell* cell(int row, int column)
    {
        return dynamic_cast<RecordingListCell*>(page->getListBox().getCellComponent(column, row));
    }

    // A missing cell gives an empty string, which equals no expected status, so a polling wait
    // simply goes on.
    juce::String status(int row)
    {
        auto* found = cell(row, RecordingListBox::statusColumn);
        return found != nullptr ? found->getText().getButtonText() : juce::String();
    }

    // Adds up the regular files directly in the folder, without descending. The folder must exist,
    // because the iterator throws otherwise.
    uintmax_t mediaBytes()
    {
        uintmax_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home.home() / "storage" / "medias"))
            if (entry.is_regular_file())
                total += entry.file_size();
        return total;
    }

    // Must stay declared before the path below, which is built from it during member
    // initialisation.
    TempDir fixtures;
    const std::filesystem::path fixture = fixtures / "noise.mp3";
    IcecastServer icecast;
    std::unique_ptr<RecordingPanel> page;
};

TEST_F(RecordingIcecastTest, TwoStationsRecordingInTheBackgroundShowTheirStateAndRemovingBothStopsBoth)
{
    const auto first = icecastStation("Ice One", "/one");
    const auto second = icecastStation("Ice Two", "/two");
    page = std::make_unique<RecordingPanel>(*coreView, library);
    page->setBounds(0, 0, 900, 300);
    window->addAndMakeVisible(*page);

    // Asked of the real transport rather than through the menu; the records read back below must
    // then be both split and background.
    transport().startRecordingTrackSources({ first, second }, true, true);
    ASSERT_TRUE(pumpUntil([&] { return page->getRecordingSources().size() == 2; }));
    const juce::String active = juce::String::fromUTF8(Resources::Translate("Background Recording Active").c_str());
    ASSERT_TRUE(pumpUntil([&] { return status(0) == active && status(1) == active; }, std::chrono::seconds(90)))
        << status(0) << " / " << status(1) << "\n" << icecast.serverLog();
    EXPECT_EQ(cell(0, 1)->getText().getButtonText(), "Ice One");
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_TRUE(cell(row, RecordingListBox::tracksColumn)->getStateIndicator().isVisible()) << row;
        const auto record = page->getListBox().getActiveTrackSource(page->getListBox().getTrackSource(row));
        EXPECT_TRUE(record.splitStream && record.background) << row;
    }
    // Both write their media.
    ASSERT_TRUE(pumpUntil([&] { return recordingThreadsNamed("Ice One") == 1 && recordingThreadsNamed("Ice Two") == 1; }));
    // Taken once both recording threads run, so the growth that follows comes from recording and
    // not from setting up.
    const uintmax_t early = mediaBytes();
    ASSERT_TRUE(pumpUntil([&] { return mediaBytes() > early; }, std::chrono::seconds(60)));

    // One item 8 for both: they are stopped first, then leave the list.
    page->getListBox().performAction(RecordingListBox::removeFromRecording, page->getRecordingSources());
    // The rows, the threads and the manager's records are waited for separately, since an empty
    // list alone does not prove that the recordings ended.
    EXPECT_TRUE(pumpUntil([&] { return page->getRecordingSources().empty(); }));
    EXPECT_TRUE(pumpUntil([&] { return recordingThreadsNamed("Ice One") == 0 && recordingThreadsNamed("Ice Two") == 0; },
                          std::chrono::seconds(60)))
        << "the feeds ended";
    // Passes as well when the manager no longer holds any record, because the loop then finds
    // nothing to object to.
    EXPECT_TRUE(pumpUntil(
        [&]
        {
            for (const auto& [source, record] : page->getStreamManagerState().activeTrackSources)
                if (RecordingListBox::isRecording(record))
                    return false;
            return true;
        }))
        << "the stream manager records nothing";
    // No media file grows any more.
    const uintmax_t after = mediaBytes();
    pumpBriefly();
    // At 128 kbit/s a recording still running would receive about 24,000 bytes in these 1.5
    // seconds, enough to show in the total.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    EXPECT_EQ(mediaBytes(), after);
    // The mark must be gone from the database too, or the stations would still count as recorded
    // there.
    EXPECT_TRUE(column("SELECT Name FROM Radio WHERE UserRecorded = 1").empty());
}

} // namespace
} // namespace oc::test
