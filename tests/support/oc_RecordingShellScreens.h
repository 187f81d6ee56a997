/*
 * Stands in for the shell's real screens with small components that note their making, closing and
 * deletion in a shared EventLog, so that a test can check which steps happened and in what order.
 * RecordingShellScreens answers the shell's factory calls: pages go through page(), simple dialogs
 * through panel(), while the now-playing column and the two radio dialogs have types of their own.
 * The factory and its recording screens hold the log by reference, so the log must outlive them.
 * Each screen is handed to the caller, who owns it. ScopedShellScreens installs a factory and
 * clears it when the scope ends.
 */
#pragma once

// Header only: it needs the shell's screen factory in oc_juceui, which the support library does not link.

#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"
#include "support/oc_EventLog.h"

#include <memory>
#include <string>

namespace oc::test
{

// Screens that write what happens to them into one log: "<screen> made", "<screen> aboutToClose",
// "<screen> deleted", with <screen> the creator's short name (for example "radio stations", "recording") or,
// for track-source pages, "page <source name>". Dialog contents log "<screen> made" and "<screen> deleted".
// Install with ShellScreens::install for the life of a test.
class RecordingShellScreens : public ShellScreens
{
public:
    // Closing and deletion are noted separately, so the log shows whether a page was told of its
    // closing before it was destroyed.
    class Page : public ListeningComponent
    {
    public:
        Page(EventLog& log, std::string title) : log(log), title(std::move(title))
        {
            // The parameter hides the member and has been moved from, so the body reads the title
            // through this->; a plain title would give the moved-from string.
            setName(this->title);
            log.add(this->title + " made");
        }
        // A derived destructor runs before its base's, so this entry comes ahead of anything the
        // base class does while it is torn down.
        ~Page() override { log.add(title + " deleted"); }
        void aboutToClose() override { log.add(title + " aboutToClose"); }

    private:
        EventLog& log;
        std::string title;
    };

    // Has no aboutToClose, so a dialog's entries go straight from "made" to "deleted".
    class Panel : public juce::Component
    {
    public:
        Panel(EventLog& log, std::string title) : log(log), title(std::move(title))
        {
            setName(this->title);
            log.add(this->title + " made");
        }
        ~Panel() override { log.add(title + " deleted"); }

    private:
        EventLog& log;
        std::string title;
    };

    // Notes the calls made on the column but neither its making nor its deletion, so a test must
    // not expect "now playing made" or "now playing deleted" in the log.
    class NowPlaying : public NowPlayingColumn
    {
    public:
        explicit NowPlaying(EventLog& log) : log(log) { setName("now playing"); }
        void aboutToClose() override { log.add("now playing aboutToClose"); }
        void onOptionsChanged() override { log.add("now playing onOptionsChanged"); }
        void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override
        {
            // A null library gets an entry of its own, which lets a test tell a call without a
            // library from no call at all.
            log.add(library != nullptr ? "now playing library" : "now playing no library");
        }

    private:
        EventLog& log;
    };

    // Its fields and station are set by the test before the dialog ends.
    class AddRadioStation : public AddRadioStationContent
    {
    public:
        explicit AddRadioStation(EventLog& log) : log(log) { log.add("add station made"); }
        ~AddRadioStation() override { log.add("add station deleted"); }
        // Creates nothing: it hands out what the test stored in station, the same object on every
        // call, or an empty pointer if the test stored none.
        ReferenceCountedObjectPtr<Radio> createRadioStation() override { return station; }
        juce::String getStationName() const override { return name; }
        juce::String getHomepage() const override { return homepage; }
        juce::String getStreamAddress() const override { return stream; }

        ReferenceCountedObjectPtr<Radio> station;
        juce::String name, homepage, stream;

    private:
        EventLog& log;
    };

    class SuggestRadio : public SuggestRadioContent
    {
    public:
        explicit SuggestRadio(EventLog& log) : log(log) { log.add("suggest radio made"); }
        ~SuggestRadio() override { log.add("suggest radio deleted"); }
        void setParams(const juce::String& name, const juce::String& homepage, const juce::String& stream) override
        {
            // Joins the three values into one entry: "A", "B" and "C" give "suggest radio params
            // A|B|C". An empty value still keeps its bar, so without a homepage the entry ends in
            // "A||C".
            log.add("suggest radio params " + (name + "|" + homepage + "|" + stream).toStdString());
        }

    private:
        EventLog& log;
    };

    explicit RecordingShellScreens(EventLog& log) : log(log) {}

    // The arguments of the browse pages are ignored, apart from the track view in
    // createBrowseAllTracksPanel, so empty pointers are accepted for them. The log entry depends
    // on the fixed title alone.
    std::unique_ptr<ListeningComponent> createBrowseRadioStationsPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                       ReferenceCountedObjectPtr<IOVListView>,
                                                                       ReferenceCountedObjectPtr<RadioStationsLookup>) override
    {
        return page("radio stations");
    }
    std::unique_ptr<ListeningComponent> createBrowseStationListsPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                      ReferenceCountedObjectPtr<IOVListView>,
                                                                      ReferenceCountedObjectPtr<StationListsLookup>) override
    {
        return page("station lists");
    }
    std::unique_ptr<ListeningComponent> createBrowsePlaylistsPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                   ReferenceCountedObjectPtr<IOVListView>,
                                                                   ReferenceCountedObjectPtr<PlaylistsLookup>) override
    {
        return page("playlists");
    }
    std::unique_ptr<ListeningComponent> createBrowseFavoritesPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                   ReferenceCountedObjectPtr<IOVListView>,
                                                                   ReferenceCountedObjectPtr<FavoritesLookup>) override
    {
        return page("favorites");
    }
    std::unique_ptr<ListeningComponent> createBrowseRecentlyPlayedPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                        ReferenceCountedObjectPtr<IOVListView>,
                                                                        ReferenceCountedObjectPtr<RecentlyPlayedLookup>) override
    {
        return page("recently played");
    }
    std::unique_ptr<ListeningComponent> createBrowseAllTracksPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                                   ReferenceCountedObjectPtr<IOVListView>,
                                                                   ReferenceCountedObjectPtr<ITrackView> trackView,
                                                                   ReferenceCountedObjectPtr<AllTracksLookup>) override
    {
        // This page leaves two entries: first whether a track view was passed, then "tracks made"
        // from the page itself. A test that compares the whole log must expect both, in this
        // order.
        log.add(trackView != nullptr ? "tracks with track view" : "tracks without track view");
        return page("tracks");
    }
    std::unique_ptr<ListeningComponent> createBrowseLogPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                                             ReferenceCountedObjectPtr<IOVListView>,
                                                             ReferenceCountedObjectPtr<LogLookup>) override
    {
        return page("log");
    }
    std::unique_ptr<ListeningComponent> createRecordingPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>) override
    {
        return page("recording");
    }
    std::unique_ptr<ListeningComponent> createInternetRadioPanel(CoreView&, ReferenceCountedObjectPtr<Radio> source,
                                                                 ReferenceCountedObjectPtr<TrackList>) override
    {
        // The source is dereferenced at once, so it must not be null, here and in the next two
        // methods. A source named "Jazz" gives the title "page Jazz", and so the entries "page
        // Jazz made" and "page Jazz deleted".
        return page("page " + source->getName());
    }
    std::unique_ptr<ListeningComponent> createPersonalRadioPanel(CoreView&, ReferenceCountedObjectPtr<OVPersonalRadio> source,
                                                                 ReferenceCountedObjectPtr<TrackList>) override
    {
        return page("page " + source->getName());
    }
    std::unique_ptr<ListeningComponent> createPlaylistPanel(CoreView&, ReferenceCountedObjectPtr<OVTrackSource> source,
                                                            ReferenceCountedObjectPtr<TrackList>) override
    {
        return page("page " + source->getName());
    }
    std::unique_ptr<NowPlayingColumn> createNowPlayingPanel(CoreView& coreView) override
    {
        // Read on each call, so the flag has to be set before the shell asks for its column. The
        // qualified call reaches the base class's version; without the qualifier the method would
        // call itself for ever. The built-in column writes none of the "now playing" entries
        // above.
        if (builtInNowPlaying)
            return ShellScreens::createNowPlayingPanel(coreView);
        return std::make_unique<NowPlaying>(log);
    }
    std::unique_ptr<juce::Component> createAboutPanel(CoreView&) override { return panel("about"); }
    std::unique_ptr<juce::Component> createPreferencesPanel() override { return panel("settings"); }
    std::unique_ptr<juce::Component> createGiveFeedbackPanel(CoreView&) override { return panel("give feedback"); }
    std::unique_ptr<SuggestRadioContent> createSuggestRadioPanel(CoreView&) override
    {
        return std::make_unique<SuggestRadio>(log);
    }
    std::unique_ptr<juce::Component> createSleepTimerPanel(CoreView&) override { return panel("sleep timer"); }
    std::unique_ptr<juce::Component> createQuickStartPanel(CoreView&) override { return panel("quick start"); }
    std::unique_ptr<juce::Component> createAppUpdaterPanel(CoreView&) override { return panel("updater"); }
    std::unique_ptr<AddRadioStationContent> createAddRadioStationPanel(CoreView&) override
    {
        auto made = std::make_unique<AddRadioStation>(log);
        // The address is taken before the return moves ownership to the caller, because made no
        // longer holds the dialog after that.
        lastAddRadioStation = made.get();
        return made;
    }

    // Does not own the dialog. It is null until the first one is made, then points to the newest,
    // and it is not reset when that dialog is deleted, so use it only while the dialog is open.
    AddRadioStation* lastAddRadioStation = nullptr;
    // The built-in column instead of the recording one.
    bool builtInNowPlaying = false;

private:
    // The title serves as both the component's name and the prefix of its log entries, so changing
    // one here changes what tests find by either.
    std::unique_ptr<ListeningComponent> page(const std::string& title) { return std::make_unique<Page>(log, title); }
    std::unique_ptr<juce::Component> panel(const std::string& title) { return std::make_unique<Panel>(log, title); }

    EventLog& log;
};

// Installs the screens for one scope.
class ScopedShellScreens
{
public:
    // Only the address is passed on, so the factory must outlive this object: declare it first,
    // and the scope then ends before it does.
    explicit ScopedShellScreens(ShellScreens& screens) { ShellScreens::install(&screens); }
    // Installs null rather than whatever was installed earlier, so these scopes must not be
    // nested: the end of an inner one would also take away the outer one's screens.
    ~ScopedShellScreens() { ShellScreens::install(nullptr); }
    // A copy would clear the installed factory when it was destroyed, while the original scope was
    // still running.
    ScopedShellScreens(const ScopedShellScreens&) = delete;
    ScopedShellScreens& operator=(const ScopedShellScreens&) = delete;
};

} // namespace oc::test
