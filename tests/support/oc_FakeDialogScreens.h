/*
 * Lets a test play the user in the main panel's dialogs and read the order of events back from one
 * log. Each dialog is created through an overridden factory method; the scripted ones copy their
 * answer at that moment, so the scripts must be set beforehand. A ModalAnswer in the dialog polls
 * until the dialog or an ancestor is modal and then ends that run. The progress panel has no
 * script: it works through a real TrackExport, and its exit code follows from the exporter's
 * results. The dialogs hold the log by reference, so it must outlive them.
 */
#pragma once

// Header only: it needs the shell's screen factory and the track export, which the support library does
// not link.

#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "support/oc_RecordingShellScreens.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// Ends the modal run of the component or of its nearest modal ancestor with the answer, once there is one;
// a negative answer leaves it running.
class ModalAnswer : private juce::Timer
{
public:
    // The dialogs here build this while they are being created, before they can be modal, which is
    // why it polls instead of answering at once.
    ModalAnswer(juce::Component& content, int answer, std::function<void()> before = {})
        : content(&content), answer(answer), before(std::move(before))
    {
        // Zero is a real answer and is delivered like the others; only below zero does the timer
        // stay off, and then something else has to end the modal run.
        if (answer >= 0)
            startTimer(10);
    }

private:
    void timerCallback() override
    {
        // The walk starts at the content itself and climbs, because the modal component may be a
        // window the content was placed in. With false, a component counts as modal even when
        // another modal one is in front of it. If the content is gone, the pointer is null and the
        // tick does nothing.
        for (juce::Component* c = content.getComponent(); c != nullptr; c = c->getParentComponent())
            if (c->isCurrentlyModal(false))
            {
                // Stopping comes first so that the answer is given once, even if the hook runs a
                // message loop in which timers fire. The hook must leave the modal component
                // alive, since c is used again right after it.
                stopTimer();
                if (before)
                    before();
                c->exitModalState(answer);
                return;
            }
    }

    juce::Component::SafePointer<juce::Component> content;
    int answer;
    std::function<void()> before;
};

// The dialogs of the main panel's flows, answering from scripts and logging into the screens' log:
// "export settings made|deleted", "overwrite question <target>", "error question <target>",
// "progress made|deleted|ends <code>", "trim made|deleted", "favorites manager made|aboutToClose|deleted",
// "favorites refresh". The progress panel drives the real exporter.
class FakeDialogScreens : public RecordingShellScreens
{
public:
    explicit FakeDialogScreens(EventLog& log) : RecordingShellScreens(log), log(log) {}

    // Writes the two lifetime lines of a dialog. The dialogs declare it as their first member, so
    // "made" is logged before their other members exist and "deleted" after those are destroyed.
    class Logged
    {
    public:
        // The parameter has been moved from by the time the body runs, so the text is read from
        // the member.
        Logged(EventLog& log, std::string name) : log(log), name(std::move(name)) { log.add(this->name + " made"); }
        ~Logged() { log.add(name + " deleted"); }
        EventLog& log;
        std::string name;
    };

    class Settings : public ExportSettingsContent
    {
    public:
        Settings(EventLog& log, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, juce::String name, int answer)
            : logged(log, "export settings"), refs(std::move(refs)), name(std::move(name)), answer(*this, answer)
        {
        }
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs() const override { return refs; }
        juce::String getPlaylistName() const override { return name; }
        // A fixed text, which a test can look for in Progress::bookmark to see whether it was
        // handed on.
        std::string getExportFolderBookmark() const override { return "bookmark"; }

        Logged logged;
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
        juce::String name;
        ModalAnswer answer;
    };

    // Runs the exporter on the message thread until it needs a decision, as the real panel's thread does.
    class Progress : public TrackExportContent
    {
    public:
        // The export directory and the filename template are read from Options here, so a test has
        // to set them before the panel is created.
        Progress(EventLog& log, ReferenceCountedObjectPtr<ILibrary> library,
                 const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, const juce::String& name)
            : logged(log, "progress"),
              exporter(TrackExport::New(library, refs, false, name.toStdString(), true, Options::ExportDirectory(),
                                        Options::ExportFilenameTemplate(), false, false))
        {
        }
        void setExportFolderBookmark(const std::string& data) override { bookmark = data; }
        // Returns before anything is exported. The flags are copied into a step that runs later on
        // the message thread.
        void startExportThread(bool overwrite, bool keepExisting, bool keepBoth) override
        {
            later([=](Progress& self) { self.run(overwrite, keepExisting, keepBoth); });
        }
        // With skip, the failed track is passed over; without it, the same track is tried again.
        // If the second of three tracks failed, skipping resumes at the third and retrying at the
        // second. Either way the run starts with no overwrite or keep decision.
        void startExportThreadAfterError(bool skip) override
        {
            later(
                [=](Progress& self)
                {
                    if (skip)
                        self.exporter->next();
                    self.run(false, false, false);
                });
        }
        ReferenceCountedObjectPtr<ITrackRef> getCurrentTrackRef() override { return exporter->getCurrentTrackRef(); }
        int getCurrentIndex() override { return exporter->getCurrentIndex(); }
        ReferenceCountedObjectPtr<TrackExport> getTrackExporter() override { return exporter; }

        Logged logged;
        ReferenceCountedObjectPtr<TrackExport> exporter;
        std::string bookmark;

    private:
        // Queues a step for the message thread. The panel may be deleted before the step's turn
        // comes, so the step is tied to a SafePointer and dropped when that is null. Steps get the
        // panel as an argument and must not capture this.
        void later(std::function<void(Progress&)> step)
        {
            juce::Component::SafePointer<Progress> self(this);
            juce::MessageManager::callAsync(
                [self, step]
                {
                    if (self != nullptr)
                        step(*self);
                });
        }
        // Exports track after track until the list ends or a result needs a decision. The track
        // that stopped the run stays current, so getCurrentTrackRef names it for the question and
        // the next start resumes there. With the results done, done, targetExists, next is called
        // twice and the run ends with 1 on the third track.
        void run(bool overwrite, bool keepExisting, bool keepBoth)
        {
            for (;;)
            {
                // No current track means the list is used up, or was empty from the start, and
                // counts as success.
                if (exporter->getCurrentTrackRef() == nullptr)
                    return end(0);
                const int result = exporter->exportTrack(overwrite, keepBoth, keepExisting);
                // A decision covers only the track it was made for. Without this reset, one
                // "overwrite" would be passed on for the tracks that follow.
                overwrite = keepExisting = keepBoth = false;
                // Once errors are ignored for all, a failed track is passed over like a finished
                // one, so code 2 no longer occurs.
                if (result == TrackExport::done || (result == TrackExport::failed && exporter->getIgnoreErrorsForAll()))
                {
                    exporter->next();
                    continue;
                }
                // Code 1 asks about an existing target, 2 reports a failure, and 3 covers whatever
                // other result the exporter gives.
                return end(result == TrackExport::targetExists ? 1 : result == TrackExport::failed ? 2 : 3);
            }
        }
        void end(int code)
        {
            // Logged before the modal state ends, so this line precedes anything the flow logs in
            // response.
            logged.log.add("progress ends " + std::to_string(code));
            exitModalState(code);
        }
    };

    // Serves both the overwrite and the error question, which differ in their log name, script and
    // hook. The button has no handler here; the answer comes from the timer.
    class Question : public juce::Component
    {
    public:
        Question(EventLog& log, const std::string& name, int answer, std::function<void()> before)
            : logged(log, name), answer(*this, answer, std::move(before))
        {
            overwriteButton.setName("Overwrite");
            addAndMakeVisible(overwriteButton);
        }
        Logged logged;
        juce::TextButton overwriteButton { "Overwrite" };
        ModalAnswer answer;
    };

    // Reports the scripted range as it is, without checking it against the track.
    class Trim : public TrimContent
    {
    public:
        Trim(EventLog& log, ReferenceCountedObjectPtr<ITrackRef> ref, int result, int64_t begin, int64_t end)
            : logged(log, "trim"), ref(std::move(ref)), begin(begin), end(end), answer(*this, result)
        {
        }
        ReferenceCountedObjectPtr<ITrackRef> getTrackRef() const override { return ref; }
        int64_t getBeginValue() const override { return begin; }
        int64_t getEndValue() const override { return end; }

        Logged logged;
        ReferenceCountedObjectPtr<ITrackRef> ref;
        int64_t begin;
        int64_t end;
        ModalAnswer answer;
    };

    class FavoritesManager : public ListeningComponent
    {
    public:
        FavoritesManager(EventLog& log, ReferenceCountedObjectPtr<IOVListView> view) : logged(log, "favorites manager"), view(std::move(view))
        {
        }
        void aboutToClose() override
        {
            logged.log.add("favorites manager aboutToClose");
            // The view is closed through its owner, so "favorites manager aboutToClose" is in the
            // log before the view reacts.
            if (view != nullptr)
                view->aboutToClose();
        }
        Logged logged;
        ReferenceCountedObjectPtr<IOVListView> view;
        // Null until createFavoritesManagerPanel fills it in; a manager built directly is not
        // answered by itself.
        std::unique_ptr<ModalAnswer> answer;
    };

    // Through Logged it also writes "favorites made" and "favorites deleted", besides the refresh
    // line.
    class FavoritesPage : public ListeningComponent, public RefreshablePage
    {
    public:
        explicit FavoritesPage(EventLog& log) : logged(log, "favorites") { setName("favorites"); }
        void aboutToClose() override {}
        void refresh() override { logged.log.add("favorites refresh"); }
        Logged logged;
    };

    std::unique_ptr<ExportSettingsContent> createExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                                      const juce::String& name, bool) override
    {
        // Keeps the name as the flow passed it, before the fallback. For an empty name
        // settingsName is empty, while the dialog reports "Exported".
        settingsName = name;
        return std::make_unique<Settings>(log, refs, name.isEmpty() ? juce::String("Exported") : name, settingsAnswer);
    }
    std::unique_ptr<TrackExportContent> createTrackExportPanel(ReferenceCountedObjectPtr<ILibrary> library,
                                                               const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                               const juce::String& name) override
    {
        auto made = std::make_unique<Progress>(log, library, refs, name);
        lastProgress = made.get();
        return made;
    }
    std::unique_ptr<juce::Component> createOverwriteConflictPanel(const File&, const File& target) override
    {
        return question("overwrite question " + target.getFileName(), overwriteAnswers, {});
    }
    std::unique_ptr<juce::Component> createErrorConflictPanel(const File&, const File& target) override
    {
        // The hook is copied when the question is created, so replacing it later does not affect
        // an open question. It runs just before the answer, which is the moment to change what a
        // retry will meet.
        return question("error question " + target.getFileName(), errorAnswers, beforeErrorAnswer);
    }
    std::unique_ptr<TrimContent> createTrimPanel(CoreView&, ReferenceCountedObjectPtr<ITrackRef> ref) override
    {
        return std::make_unique<Trim>(log, ref, trimResult, trimBegin, trimEnd);
    }
    std::unique_ptr<ListeningComponent> createFavoritesManagerPanel(CoreView&, ReferenceCountedObjectPtr<IOVListView> view,
                                                                    ReferenceCountedObjectPtr<FavoritesLookup>) override
    {
        auto made = std::make_unique<FavoritesManager>(log, view);
        // The manager always answers 0, as there is no script for it.
        made->answer = std::make_unique<ModalAnswer>(*made, 0);
        return made;
    }
    std::unique_ptr<ListeningComponent> createBrowseFavoritesPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                   ReferenceCountedObjectPtr<IOVListView> view,
                                                                   ReferenceCountedObjectPtr<FavoritesLookup>) override
    {
        // FavoritesPage does not hold the view, so it is closed here rather than when the page
        // closes.
        if (view != nullptr)
            view->aboutToClose();
        return std::make_unique<FavoritesPage>(log);
    }
    void launchTrackInfoEditPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                  const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, juce::Colour) override
    {
        log.add("track info editor " + std::to_string(refs.size()));
    }

    int settingsAnswer = 1;
    juce::String settingsName;
    // Used from the front, one entry per question. With { 1, -1 } the first question gets 1, the
    // second stays open and a third gets the default 0.
    std::deque<int> overwriteAnswers;
    std::deque<int> errorAnswers;
    std::function<void()> beforeErrorAnswer;
    int trimResult = 0;
    int64_t trimBegin = 0;
    int64_t trimEnd = 0;
    // Not owned: the caller has the panel, so this may be used only while that panel lives. It is
    // not cleared on deletion.
    Progress* lastProgress = nullptr;

private:
    // Takes the answer off the given script, so the order in which questions are created decides
    // who gets which. An empty script means 0, not an open dialog.
    std::unique_ptr<juce::Component> question(const std::string& name, std::deque<int>& answers, std::function<void()> before)
    {
        int answer = 0;
        if (!answers.empty())
        {
            answer = answers.front();
            answers.pop_front();
        }
        return std::make_unique<Question>(log, name, answer, std::move(before));
    }

    EventLog& log;
};

} // namespace oc::test
