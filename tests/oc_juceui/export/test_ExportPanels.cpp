/*
 * Tests the two questions of an export by themselves, then a run whose conversion is held up. Each
 * question panel is put into a modal window, one of its buttons is clicked, and the code the
 * window ends with is compared with the number a run takes as the answer. For the held run the
 * media file is a named pipe: the conversion stays blocked in it until release() writes the sound,
 * which gives a test time to cancel or to look at the threads. The fixture's destructor releases
 * the pipe too, so a test that stops early leaves no conversion waiting.
 */
#include "oc_ExportFixture.h"

#include "../general/oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace oc
{
namespace
{

using test::pumpUntil;

// Runs a panel in a dialog window and reports the code its window ended with.
class ExportPanelWindow
{
public:
    // The content is not owned, so it must outlive this object: declare the panel first and the
    // window after it, as the tests do.
    explicit ExportPanelWindow(juce::Component& content)
    {
        juce::DialogWindow::LaunchOptions options;
        options.content.setNonOwned(&content);
        options.dialogTitle = "Exporting Tracks";
        options.dialogBackgroundColour = OVLookAndFeelBase::of(content).getDialogBackgroundColour();
        options.useNativeTitleBar = true;
        options.escapeKeyTriggersCloseButton = true;
        window.reset(options.create());
        // The last argument keeps JUCE from deleting the window when it is dismissed, since the
        // unique_ptr owns it. The callback writes to this object and so must have run before the
        // object goes.
        window->enterModalState(true, juce::ModalCallbackFunction::create([this](int code) { result = code; }), false);
    }
    // Ends a window that is still open; one already answered is no longer modal and ignores this.
    // The pumping then delivers the pending callback while result still exists.
    ~ExportPanelWindow()
    {
        if (window != nullptr)
            window->exitModalState(0);
        test::pumpBriefly();
    }
    std::unique_ptr<juce::DialogWindow> window;
    // -1 means no answer yet. 0 is a real code, Cancel, so the tests wait for a value of at least
    // 0.
    int result = -1;
};

// Matches either the component name or the caption, because some buttons are looked up by a fixed
// name such as "Cancel Button" and others by translated text. Only direct children are searched;
// without a match the result is null.
juce::Button* exportPanelButton(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            if (button->getName() == name || button->getButtonText() == name)
                return button;
    return nullptr;
}

class ExportPanelsTest : public test::ExportFixture
{
protected:
    // Uses the name a track "One" by "Tester" exports to, so the panel sees a real clash.
    File existingTarget()
    {
        const auto path = exportFolder / "Tester - One.mp3";
        mark(path);
        return File(path.string());
    }
    File source()
    {
        const auto ref = track("One");
        return ref->getITrackMedia()->getFile();
    }
};

TEST_F(ExportPanelsTest, OverwriteAnswersAreTheirCodesWithAndWithoutAlways)
{
    struct Case
    {
        const char* button;
        bool always;
        int code;
    };
    // The codes come in pairs, and ticking "always" adds one: Keep Existing is 3 alone and 4 with
    // it. Cancel is 0 and is tried without the tick.
    const Case cases[] = {
        { "Overwrite", false, 1 },     { "Overwrite", true, 2 }, { "Keep Existing", false, 3 }, { "Keep Existing", true, 4 },
        { "Keep Both", false, 5 },     { "Keep Both", true, 6 }, { "Cancel Button", false, 0 },
    };
    const File from = source();
    const File to = existingTarget();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + (c.always ? " always" : ""));
        // A new panel for each case, so that a tick from the case before does not carry over.
        OverwriteConflictPanel question(from, to);
        question.setSize(480, 300);
        ExportPanelWindow shown(question);
        // Ticked without a notification, so the panel has to read the toggle's state when an
        // answer is clicked.
        if (c.always)
            exportPanelButton(question, Resources::JuceTranslate("Always use the selected action"))
                ->setToggleState(true, juce::dontSendNotification);
        exportPanelButton(question, c.button)->triggerClick();
        // The click and the end of the modal state both arrive through the message loop, so the
        // code is not there right after triggerClick.
        ASSERT_TRUE(pumpUntil([&] { return shown.result >= 0; }));
        EXPECT_EQ(shown.result, c.code);
    }
}

TEST_F(ExportPanelsTest, ErrorAnswersAreTheirCodes)
{
    const std::pair<const char*, int> cases[] = { { "Retry", 1 }, { "Skip", 2 }, { "SkipAllErrorTracks", 3 }, { "Cancel", 0 } };
    for (const auto& [key, code] : cases)
    {
        SCOPED_TRACE(key);
        // The source does not exist, as for a track that failed; the panel has to show itself
        // without it.
        ErrorConflictPanel question(File("/nowhere/x.mp3"), File((exportFolder / "x.mp3").string()));
        question.setSize(400, 150);
        ExportPanelWindow shown(question);
        exportPanelButton(question, Resources::JuceTranslate(key))->triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return shown.result >= 0; }));
        EXPECT_EQ(shown.result, code);
    }
}

TEST_F(ExportPanelsTest, TheOverwriteQuestionDescribesBothFilesAndTheNewName)
{
    const File from = source();
    const File to = existingTarget();
    OverwriteConflictPanel question(from, to);
    question.setSize(480, 300);
    // The cast gives access to the description labels, which a plain button does not have.
    auto* overwrite = dynamic_cast<AttributedStringButton*>(exportPanelButton(question, "Overwrite"));
    auto* keep = dynamic_cast<AttributedStringButton*>(exportPanelButton(question, "Keep Existing"));
    auto* both = dynamic_cast<AttributedStringButton*>(exportPanelButton(question, "Keep Both"));
    ASSERT_TRUE(overwrite != nullptr && keep != nullptr && both != nullptr);
    EXPECT_EQ(question.getChildComponent(0), overwrite) << "the host focuses its first child";

    EXPECT_EQ(overwrite->getDescription2Label().getText(),
              "Size: " + juce::String(File::descriptionOfSizeInBytes(from.getSize())));
    // Eight bytes is the size of the file that mark() writes.
    EXPECT_EQ(keep->getDescription2Label().getText(), "Size: 8 bytes");
    // "Tester - One.mp3" is taken and nothing else is in the folder, so the first free number is
    // 1.
    EXPECT_TRUE(both->getDescription1Label().getText().contains("Tester - One (1).mp3"))
        << both->getDescription1Label().getText();
    // Four lines make each answer taller than it started, and the rows keep 24 between them.
    EXPECT_GT(overwrite->getHeight(), 22);
    EXPECT_EQ(keep->getY(), overwrite->getBottom() + 24);
    EXPECT_EQ(both->getY(), keep->getBottom() + 24);
    // The panel must reach at least 40 below the last answer, however tall the rows have grown.
    EXPECT_GE(question.getHeight(), both->getBottom() + 40);
}

TEST_F(ExportPanelsTest, ScreenshotOfTheOverwriteQuestionInTheDarkTheme)
{
    OverwriteConflictPanel question(source(), existingTarget());
    question.setSize(480, 300);
    ExportPanelWindow shown(question);
    test::pumpBriefly();
    const juce::Image image = test::renderComponent(*shown.window);
    // The picture is saved only if the environment variable names a file; the check at the end
    // runs either way.
    if (const char* keep = std::getenv("OC_EXPORT_SCREENSHOT"))
    {
        juce::FileOutputStream out { juce::File(keep) };
        // JUCE opens an existing file for appending. Going back to the start and truncating
        // replaces an older picture instead of adding a second one behind it.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    EXPECT_GT(test::countVisiblePixels(image), 1000);
}

// A media file that is a named pipe: the conversion waits in it until the test writes the sound.
class ExportCancelTest : public test::ExportFixture
{
protected:
    ExportCancelTest() { makePanel(); }
    // Runs before the base fixture is torn down, while pipe and bytes are still there for
    // release().
    ~ExportCancelTest() override { release(); }

    ReferenceCountedObjectPtr<ITrackRef> waitingTrack()
    {
        const auto sound = track("Slow");
        // The sound is read before the pipe's path is cleared; mkfifo fails if the name is already
        // taken.
        bytes = test::readFileBytes(sound->getITrackMedia()->getFile().getFullPathName());
        std::filesystem::remove(pipe);
        mkfifo(pipe.c_str(), 0600);
        auto media = ReferenceCountedObjectPtr<test::TestTrackMedia>(new test::TestTrackMedia(File(pipe.string())));
        media->setContentType("audio/mpeg");
        // A pipe reports no useful size, so the media is told the length of the real sound.
        media->finishWriting(static_cast<int64_t>(bytes.size()));
        return new test::ExportFlowRef(media.get(), "Slow", "Tester", "");
    }

    // Lets the conversion go on: writes the sound into the pipe (once a reader waits).
    void release()
    {
        // A test calls this and the destructor calls it again. Without the flag the second call
        // would look for a reader that may be gone, for up to 3000 tries of 10 ms, about 30
        // seconds.
        if (released)
            return;
        released = true;
        // The reader may close the pipe once it has what it needs; that ends the writing, not the test.
        std::signal(SIGPIPE, SIG_IGN);
        // A writer's open fails until the conversion has opened the pipe, which a loaded machine may do late;
        // given up on, the conversion would wait in the pipe for ever.
        int fd = -1;
        for (int attempt = 0; attempt < 3000 && fd < 0; ++attempt)
        {
            // Opened without blocking, a pipe that has no reader gives an error at once, so the
            // tries stay limited. A blocking open could hang the test.
            fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        // Back to blocking: a sound larger than the pipe's buffer must wait for the reader, where
        // a non-blocking write would fail as soon as the buffer is full.
        fcntl(fd, F_SETFL, 0);
        size_t done = 0;
        while (done < bytes.size())
        {
            // A write may take only part of the bytes, so it goes on from where the last one
            // stopped. Zero or an error ends it.
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // Closing the writing end is what lets the reader see the end of the sound.
        close(fd);
    }

    // Built from home, which belongs to the base fixture and is therefore ready before this
    // member.
    const std::filesystem::path pipe = home.home() / "tracks" / "slow.mp3";
    std::string bytes;
    bool released = false;
};

// The names of the process's threads as Linux lists them.
std::vector<std::string> exportPanelsThreadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            // The "." entry has no comm file and is passed over, as is a thread that ended
            // meanwhile. The ".." entry reads the process's own name, so that one may be listed
            // twice, which does not matter to a search.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name))
                names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

// Counts timer callbacks. They are delivered by the message loop, so a rising count shows that the
// loop is not blocked.
class ExportTicks : public juce::Timer
{
public:
    ExportTicks() { startTimer(10); }
    ~ExportTicks() override { stopTimer(); }
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

TEST_F(ExportCancelTest, CancelDuringALongConversionReturnsAtOnceAndTheDialogGoesWhenTheTrackIsDone)
{
    exportTracks({ waitingTrack(), track("Next") });
    ASSERT_TRUE(pumpUntil([this] { return progress() != nullptr && progress()->isExportRunning(); }));
    test::pumpBriefly();

    juce::Button* cancel = exportPanelButton(*progress(), "Cancel Button");
    ASSERT_NE(cancel, nullptr);
    const auto before = juce::Time::getMillisecondCounter();
    cancel->triggerClick();
    test::pumpBriefly();
    ExportTicks ticks;
    // Ten ticks of 10 ms: the message thread goes on working for about 100 ms while the conversion
    // is still stuck in the pipe.
    ASSERT_TRUE(pumpUntil([&] { return ticks.ticks >= 10; }));
    // Far above what a click needs, so that a slow machine passes, but a cancel that waited for
    // the track would not.
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 5000u);
    ASSERT_NE(progress(), nullptr) << "the track is not done yet";
    // The button goes dead after the click, so the wait for the track cannot be cancelled twice.
    EXPECT_FALSE(cancel->isEnabled());

    // The dialog may go only after this, when the track in progress can finish.
    release();
    ASSERT_TRUE(exportGone());
    const auto files = exported();
    EXPECT_EQ(std::find(files.begin(), files.end(), "Tester - Next.mp3"), files.end()) << "the next track is not started";
}

TEST_F(ExportCancelTest, TheWriterIsAThreadNamedTrackExport)
{
    exportTracks({ waitingTrack() });
    // The conversion waits in the pipe: the writer is alive until the sound is written.
    ASSERT_TRUE(pumpUntil([this] { return progress() != nullptr && progress()->isExportRunning(); }));
    const auto names = exportPanelsThreadNames();
    // Linux cuts thread names to 15 characters; this one has 12 and is compared whole.
    EXPECT_NE(std::find(names.begin(), names.end(), "Track Export"), names.end());
    release();
    ASSERT_TRUE(pumpUntil([this] { return progress() == nullptr || !progress()->isExportRunning(); }));
}

} // namespace
} // namespace oc
