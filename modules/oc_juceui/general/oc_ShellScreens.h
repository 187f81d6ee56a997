#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/general/oc_ListeningComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oc
{

class AllTracksLookup;
class CoreView;
class FavoritesLookup;
class File;
class ITrackRef;
class TrackExport;
class ILibrary;
class IOVListView;
class ITrackView;
class LogLookup;
class OVPersonalRadio;
class OVPlaylist;
class OVTrackSource;
class PlaylistsLookup;
class Radio;
class RadioStationsLookup;
class RecentlyPlayedLookup;
class StationListsLookup;
class TrackList;

// The one place where the shell makes what it shows of the browse, player, track-list and dialog screens.
// Each creator answers as the screen's own constructor or launcher does; a page whose lookup or engine is
// missing shows only its title. Tests install screens of their own. Message thread only.
class ShellScreens
{
public:
    virtual ~ShellScreens() = default;

    // The audio-output chooser of the volume control.
    virtual std::unique_ptr<juce::Component> createRoutingPanel(CoreView& coreView);

    // True when the store edition's data waits to be moved and the question was not switched off.
    virtual bool askForAppStoreMigration();
    // Opens the migration dialog and returns its window, whose modal run ends with 3 when the data was moved
    // and 0 when the user cancelled; null when there is no dialog.
    virtual juce::Component* launchAppStoreMigrationPanel(juce::Colour background);

    // The pages, columns and dialog contents of the main window, its panel and its top bar.
    // The now-playing column as the main panel drives it.
    class NowPlayingColumn : public juce::Component, public IListeningComponent
    {
    public:
        virtual void onOptionsChanged() {}
        // Binds the column's views to the library (null when it closed).
        virtual void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) {}
    };
    // The add-station dialog's content; its modal run ends with 1 (add), 2 (suggest) or 0 (cancel).
    class AddRadioStationContent : public juce::Component
    {
    public:
        // The new station from the fields; null when they describe none.
        virtual ReferenceCountedObjectPtr<Radio> createRadioStation() = 0;
        virtual juce::String getStationName() const = 0;
        virtual juce::String getHomepage() const = 0;
        virtual juce::String getStreamAddress() const = 0;
    };
    // The station-suggestion form.
    class SuggestRadioContent : public juce::Component
    {
    public:
        virtual void setParams(const juce::String& name, const juce::String& homepage, const juce::String& stream) = 0;
    };

    virtual std::unique_ptr<ListeningComponent>
    createBrowseRadioStationsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<RadioStationsLookup> lookup);
    virtual std::unique_ptr<ListeningComponent>
    createBrowseStationListsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                  ReferenceCountedObjectPtr<IOVListView> listView,
                                  ReferenceCountedObjectPtr<StationListsLookup> lookup);
    virtual std::unique_ptr<ListeningComponent>
    createBrowsePlaylistsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                               ReferenceCountedObjectPtr<IOVListView> listView,
                               ReferenceCountedObjectPtr<PlaylistsLookup> lookup);
    virtual std::unique_ptr<ListeningComponent>
    createBrowseFavoritesPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                               ReferenceCountedObjectPtr<IOVListView> listView,
                               ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    virtual std::unique_ptr<ListeningComponent>
    createBrowseRecentlyPlayedPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                    ReferenceCountedObjectPtr<IOVListView> listView,
                                    ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);
    virtual std::unique_ptr<ListeningComponent>
    createBrowseAllTracksPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                               ReferenceCountedObjectPtr<IOVListView> listView,
                               ReferenceCountedObjectPtr<ITrackView> trackView,
                               ReferenceCountedObjectPtr<AllTracksLookup> lookup);
    virtual std::unique_ptr<ListeningComponent> createBrowseLogPanel(CoreView& coreView,
                                                                     ReferenceCountedObjectPtr<ILibrary> library,
                                                                     ReferenceCountedObjectPtr<IOVListView> listView,
                                                                     ReferenceCountedObjectPtr<LogLookup> lookup);
    virtual std::unique_ptr<ListeningComponent> createRecordingPanel(CoreView& coreView,
                                                                     ReferenceCountedObjectPtr<ILibrary> library);
    virtual std::unique_ptr<ListeningComponent> createInternetRadioPanel(CoreView& coreView,
                                                                         ReferenceCountedObjectPtr<Radio> source,
                                                                         ReferenceCountedObjectPtr<TrackList> trackList);
    virtual std::unique_ptr<ListeningComponent>
    createPersonalRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVPersonalRadio> source,
                             ReferenceCountedObjectPtr<TrackList> trackList);
    // A playlist or the all-tracks source.
    virtual std::unique_ptr<ListeningComponent> createPlaylistPanel(CoreView& coreView,
                                                                    ReferenceCountedObjectPtr<OVTrackSource> source,
                                                                    ReferenceCountedObjectPtr<TrackList> trackList);
    virtual std::unique_ptr<NowPlayingColumn> createNowPlayingPanel(CoreView& coreView);
    // Dialog contents, each at the size its opener gives it.
    virtual std::unique_ptr<juce::Component> createAboutPanel(CoreView& coreView);
    virtual std::unique_ptr<juce::Component> createPreferencesPanel();
    virtual std::unique_ptr<juce::Component> createGiveFeedbackPanel(CoreView& coreView);
    virtual std::unique_ptr<SuggestRadioContent> createSuggestRadioPanel(CoreView& coreView);
    virtual std::unique_ptr<juce::Component> createSleepTimerPanel(CoreView& coreView);
    virtual std::unique_ptr<juce::Component> createQuickStartPanel(CoreView& coreView);
    virtual std::unique_ptr<juce::Component> createAppUpdaterPanel(CoreView& coreView);
    virtual std::unique_ptr<AddRadioStationContent> createAddRadioStationPanel(CoreView& coreView);

    // The dialogs of the main panel's flows and of the track actions.
    // The export settings; its modal run ends with 1 (Export) or 0 (Cancel).
    class ExportSettingsContent : public juce::Component
    {
    public:
        virtual std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs() const = 0;
        // The Music-app playlist name as the field holds it now.
        virtual juce::String getPlaylistName() const = 0;
        // The bookmark data of the chosen export folder; empty when there is none.
        virtual std::string getExportFolderBookmark() const = 0;
    };
    // The export progress; each modal run ends with 0 (cancelled, or closed after the end), 1 (the target
    // exists), 2 (the export failed) or 3 (the Music app refused to be automated).
    class TrackExportContent : public juce::Component
    {
    public:
        virtual void setExportFolderBookmark(const std::string& bookmark) = 0;
        virtual void startExportThread(bool overwrite, bool keepExisting, bool keepBoth) = 0;
        virtual void startExportThreadAfterError(bool skip) = 0;
        virtual ReferenceCountedObjectPtr<ITrackRef> getCurrentTrackRef() = 0;
        virtual int getCurrentIndex() = 0;
        virtual ReferenceCountedObjectPtr<TrackExport> getTrackExporter() = 0;
    };
    // The trim editor; its modal run ends with non-zero to apply and 0 to cancel.
    class TrimContent : public juce::Component
    {
    public:
        virtual ReferenceCountedObjectPtr<ITrackRef> getTrackRef() const = 0;
        virtual int64_t getBeginValue() const = 0;
        virtual int64_t getEndValue() const = 0;
    };
    // A favourites page that can show changed favourites again.
    class RefreshablePage
    {
    public:
        virtual ~RefreshablePage() = default;
        virtual void refresh() = 0;
    };

    virtual std::unique_ptr<ExportSettingsContent>
    createExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                               const juce::String& playlistName, bool checkFolderAccess);
    virtual std::unique_ptr<TrackExportContent>
    createTrackExportPanel(ReferenceCountedObjectPtr<ILibrary> library,
                           const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                           const juce::String& playlistName);
    // Answers 1 overwrite, 2 overwrite all, 3 keep existing, 4 keep existing for all, 5 keep both, 6 keep
    // both for all, 0 cancel; its "Overwrite" button is its first child.
    virtual std::unique_ptr<juce::Component> createOverwriteConflictPanel(const File& source, const File& target);
    // Answers 1 retry, 2 skip, 3 skip all, 0 cancel.
    virtual std::unique_ptr<juce::Component> createErrorConflictPanel(const File& source, const File& target);
    virtual std::unique_ptr<TrimContent> createTrimPanel(CoreView& coreView, ReferenceCountedObjectPtr<ITrackRef> ref);
    virtual std::unique_ptr<ListeningComponent>
    createFavoritesManagerPanel(CoreView& coreView, ReferenceCountedObjectPtr<IOVListView> listView,
                                ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    // Opens the track-information editor for the references and returns at once.
    virtual void launchTrackInfoEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                          const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                          juce::Colour background);

    // The desktop integration: the mini player of the menu-bar popup and the storage folder's mover.
    class MiniPlayer : public juce::Component, public IListeningComponent
    {
    public:
        // Brings the shown track and state up to date as the popup opens.
        virtual void showCurrent() {}
    };
    // The mini player for the popup of the menu-bar icon that owns it.
    virtual std::unique_ptr<MiniPlayer> createMiniPlayerPanel(CoreView& coreView, juce::Component& trayIcon);
    // Moves every source folder onto its target behind a modal progress window (copy to a temporary target,
    // replace the target, delete the source); true when every step succeeded.
    virtual bool runFolderMover(const juce::String& title, const std::vector<File>& sources,
                                const std::vector<File>& targets, int priority);

    // The track table of a track-source page and the station editor.
    class TrackTableContent : public juce::Component
    {
    public:
        virtual void setCurrent(ReferenceCountedObjectPtr<OVTrackSource> source,
                                ReferenceCountedObjectPtr<ITrackView> trackView) = 0;
        virtual void aboutToClose() = 0;
        // The view the table shows; null before setCurrent.
        virtual ReferenceCountedObjectPtr<ITrackView> getCurrentTrackView() const = 0;
    };
    virtual std::unique_ptr<TrackTableContent> createTrackListBox(CoreView& coreView,
                                                                  ReferenceCountedObjectPtr<ILibrary> library,
                                                                  ReferenceCountedObjectPtr<TrackList> trackList,
                                                                  bool allowDragAndDrop);
    // Opens the station editor and returns at once.
    virtual void launchRadioStationEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                             ReferenceCountedObjectPtr<Radio> station, juce::Colour background);

    static ShellScreens& get();
    // Screens owned by the caller take the place of the built-in ones until null is installed again.
    static void install(ShellScreens* screens);
};

} // namespace oc
