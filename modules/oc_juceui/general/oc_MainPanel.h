#pragma once

#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_LaunchedDialogs.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/general/oc_TopPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace oc
{

class CoreView;

// The main window's content: the top bar across the top, the page area below it and the now-playing column
// at the right while a source is active. It turns navigation and library notices into page changes, always
// deferred through the GUI call queue, and lets every page detach (aboutToClose) before it is deleted on a
// later turn of that queue. Message thread only.
class MainPanel : public juce::Component,
                  public juce::DragAndDropContainer,
                  public IOVCore::Listener,
                  public ILibrary::Listener,
                  public INavigation::Listener,
                  public Options::Listener
{
public:
    static constexpr int nowPlayingWidth = 360;

    explicit MainPanel(CoreView& coreView);
    ~MainPanel() override;

    // When the program quits: every registration is removed and the current page closed.
    void aboutToClose();

    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;
    void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                      ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override;
    void onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                       ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<TrackList> trackList,
                                       ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                       bool tracksOnly, bool live, bool splitStream) override;
    void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                     ReferenceCountedObjectPtr<TrackList> trackList, bool tracksOnly, bool live,
                                     bool splitStream) override;
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void onLibraryMediaFolderUnreadable(std::string folder) override;
    void onNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node,
                                 ReferenceCountedObjectPtr<IOVNode> prepared) override;
    // Called by the main window after a settings change; the panel does not listen to the settings itself.
    void onOptionsChanged() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override { repaint(); }
    void colourChanged() override { repaint(); }

    // Closes the current page and deletes it on a later turn of the GUI queue.
    void removeContentComponent();
    void showStreamManager();

    TopPanel& getTopPanel() { return topPanel; }
    ShellScreens::NowPlayingColumn* getNowPlayingPanel() const { return nowPlaying.get(); }
    ListeningComponent* getContentComponent() const { return page; }
    ReferenceCountedObjectPtr<OVTrackSource> getShownSource() const { return shownSource; }
    ReferenceCountedObjectPtr<OVTrackSource> getActiveSource() const { return activeSource; }
    ReferenceCountedObjectPtr<ILibrary> getLibrary() const { return library; }

    // The trim editor's overlay, laid out over the other areas; the panel owns it while it is set.
    void setTrimPanel(std::unique_ptr<juce::Component> panel);
    juce::Component* getTrimPanel() const { return trimPanel.get(); }

    // Dialog flows: track export, trim editor, favourites manager and the duplicates question.
    void onCoreShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                     std::string playlistName) override;
    void onCoreShowTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref) override;
    void onCoreShowFavoritesManagerDialog() override;
    void onLibraryAppendTracksShouldAddDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                  ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override;
    void onLibraryInsertTracksAfterShouldAddDuplicates(void* context,
                                                       std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                       ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override;
    // Modal callbacks; a panel that is gone arrives as null and nothing happens.
    static void trackExportDialogCallback(int result, MainPanel* panel);
    static void trackExportProgressDialogCallback(int code, MainPanel* panel);
    static void trackExportDialogOverwriteConflictCallback(int answer, MainPanel* panel);
    static void trackExportDialogErrorConflictCallback(int answer, MainPanel* panel);
    static void trimDialogCallback(int result, MainPanel* panel);
    static void favoritesManagerCallback(int result, MainPanel* panel);
    ShellScreens::ExportSettingsContent* getExportSettings() const { return exportSettings.get(); }
    ShellScreens::TrackExportContent* getExportProgress() const { return exportProgress.get(); }
    ListeningComponent* getFavoritesManager() const { return favoritesManager.get(); }

private:
    void performOnNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node,
                                        ReferenceCountedObjectPtr<IOVNode> prepared);
    void performOnLibraryTrackSourcePrepared(ReferenceCountedObjectPtr<OVTrackSource> source,
                                             ReferenceCountedObjectPtr<TrackList> trackList);
    void performOnLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source);
    void showMediaFolderUnreadable(std::string folder);
    // Makes a page once the current one is gone; null when the entry or source opens none.
    using PageMaker = std::function<std::unique_ptr<ListeningComponent>()>;
    PageMaker createBrowsePage(int32_t kind, const ReferenceCountedObjectPtr<IOVNode>& node,
                               const ReferenceCountedObjectPtr<IOVNode>& prepared);
    PageMaker createTrackSourcePage(const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                    const ReferenceCountedObjectPtr<TrackList>& trackList);
    void showPage(const PageMaker& makePage);
    void invokeCommandAsync(juce::CommandID command);
    void handleTrackSourceChange();
    INavigation* navigation() const;

    // Dialog flows.
    void performShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string playlistName);
    void handleTrackExportDialogCallback(int result);
    void handleTrackExportProgressDialogCallback(int code);
    void handleTrackExportDialogOverwriteConflictCallback(int answer);
    void handleTrackExportErrorConflictCallback(int answer);
    void handleTrimDialogCallback(int result);
    void handleFavoritesManagerCallback();
    void showExportConflict(bool overwriteQuestion);
    void runExportProgress();
    void endExport();
    bool askAddDuplicates();

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    TopPanel topPanel;
    std::unique_ptr<ShellScreens::NowPlayingColumn> nowPlaying;
    ListeningComponent* page = nullptr;
    ReferenceCountedObjectPtr<OVTrackSource> shownSource;
    ReferenceCountedObjectPtr<OVTrackSource> activeSource;
    std::unique_ptr<juce::Component> trimPanel;
    std::unique_ptr<ShellScreens::ExportSettingsContent> exportSettings;
    std::unique_ptr<ShellScreens::TrackExportContent> exportProgress;
    std::unique_ptr<ListeningComponent> favoritesManager;
    LaunchedDialogs launchedDialogs;
    juce::Image emptyImage;
    uint64_t libraryNotices = 0;
    bool listeningToCore = false;
    bool listeningToLibrary = false;
    bool listeningToNavigation = false;

    JUCE_DECLARE_NON_COPYABLE(MainPanel)
};

} // namespace oc
