/*
 * Keeps one page below the top bar and swaps it as the library, the navigation or the stream
 * manager asks. Notices that change the page or remove a source are queued on coreView and handled
 * by a perform method, while a new library and the activation of a source are handled at once.
 * showPage closes the old page before it makes the next. shownSource follows the source last
 * prepared for the page area and activeSource the one the now-playing column is open for, so the
 * two can differ. The listening flags record which registrations aboutToClose still has to undo.
 */
#include "oc_juceui/general/oc_MainPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

MainPanel::MainPanel(CoreView& coreView) : coreView(coreView), topPanel(coreView)
{
    OC_ASSERT_MESSAGE_THREAD();
    nowPlaying = ShellScreens::get().createNowPlayingPanel(coreView);
    addAndMakeVisible(topPanel);
    if (nowPlaying != nullptr)
    {
        addAndMakeVisible(*nowPlaying);
        // The column stays hidden, and takes no width in resized, until handleTrackSourceChange
        // finds an active source.
        nowPlaying->setVisible(false);
    }
    // Clicks on the bare panel fall through to what lies behind it, while its children still
    // receive theirs.
    setInterceptsMouseClicks(false, true);
    if (coreView.core != nullptr)
    {
        listeningToCore = true;
        coreView.core->addListener(this, coreView);
        if (auto* model = navigation())
        {
            listeningToNavigation = true;
            model->addListener(this, coreView);
        }
    }
}

// The current page was removed by aboutToClose; a panel deleted without it still leaves every listener list,
// so that no queued notice reaches it.
MainPanel::~MainPanel()
{
    // Some of these dialogs show content held by this panel's own members, so they are closed
    // while that content still exists.
    launchedDialogs.closeAll();
    if (listeningToCore || listeningToLibrary || listeningToNavigation)
        aboutToClose();
    shownSource = nullptr;
    activeSource = nullptr;
    trimPanel.reset();
    nowPlaying.reset();
    library = nullptr;
}

INavigation* MainPanel::navigation() const
{
    // Looked up at each use and not stored. The result is null without a core, so callers test it
    // before use.
    return coreView.core != nullptr ? coreView.core->getNavigation() : nullptr;
}

void MainPanel::aboutToClose()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The listeners go first, so that closing the page and the panels below brings no new notice
    // to this panel.
    if (listeningToCore)
        coreView.core->removeListener(this);
    if (listeningToLibrary && library != nullptr)
        library->removeListener(this);
    if (listeningToNavigation)
        if (auto* model = navigation())
            model->removeListener(this);
    if (page != nullptr)
        removeContentComponent();
    topPanel.aboutToClose();
    if (nowPlaying != nullptr)
        nowPlaying->aboutToClose();
    // removeContentComponent has only queued the page's delete; the flush runs it while the panel
    // is still whole.
    coreView.flush();
    // With the flags cleared, the destructor does not go through the closing a second time.
    listeningToCore = false;
    listeningToLibrary = false;
    listeningToNavigation = false;
}

void MainPanel::onOptionsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (nowPlaying != nullptr)
        nowPlaying->onOptionsChanged();
    repaint();
}

void MainPanel::paint(juce::Graphics& g)
{
    // Under any other look and feel the panel paints no background.
    if (auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
        lookAndFeel->drawMainBackground(*this, g, getWidth(), getHeight(), false, emptyImage);
}

void MainPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int top = TopPanel::getPreferedHeight(width);
    topPanel.setBounds(0, 0, width, top);
    int pageWidth = width;
    // At 1200 by 800 with a top bar of 60, the column gets x 840, y 60, width 360 and height 740,
    // and the page the 840 to its left. With the column hidden the page gets all 1200.
    if (nowPlaying != nullptr && nowPlaying->isVisible())
    {
        nowPlaying->setBounds(width - nowPlayingWidth, top, nowPlayingWidth, height - top);
        pageWidth = width - nowPlayingWidth;
    }
    if (page != nullptr)
        page->setBounds(0, top, pageWidth, height - top);
    if (trimPanel != nullptr)
    {
        // The overlay keeps its own height, so it must be sized before it is set: at 400 in a
        // panel 800 high it starts at y 200. It spans the full width, column included.
        const int trimHeight = trimPanel->getHeight();
        trimPanel->setBounds(0, (height - trimHeight) / 2, width, trimHeight);
    }
}

void MainPanel::setTrimPanel(std::unique_ptr<juce::Component> panel)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The assignment deletes the overlay set before; passing null just closes it.
    trimPanel = std::move(panel);
    if (trimPanel != nullptr)
        addAndMakeVisible(*trimPanel);
    resized();
}

void MainPanel::removeContentComponent()
{
    OC_ASSERT_MESSAGE_THREAD();
    // Cleared first: a notice that aboutToClose lets through finds no page to close twice.
    ListeningComponent* closing = page;
    page = nullptr;
    if (closing == nullptr)
        return;
    closing->aboutToClose();
    removeChildComponent(closing);
    // The page may be further up the call stack, for instance when its own button led here, so it
    // is deleted only after that code has returned. JUCE parents do not own their children, so
    // this is the page's one delete.
    coreView.queuef([closing] { delete closing; });
}

void MainPanel::showPage(const PageMaker& makePage)
{
    removeContentComponent();
    // The old page has detached by now, but its delete is still queued, so both objects can exist
    // for a while. The raw pointer owns the new page until removeContentComponent; a null page
    // leaves the area empty.
    page = makePage().release();
    if (page != nullptr)
        addAndMakeVisible(page);
    resized();
}

void MainPanel::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> loaded)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Numbers this call so that it can tell after the flush whether it was overtaken: if call 3
    // flushes and call 4 arrives meanwhile, call 3 finds the counter at 4 and stops.
    const auto notice = ++libraryNotices;
    if (loaded == library)
        return;
    if (page != nullptr)
        removeContentComponent();
    if (library != nullptr)
    {
        library->removeListener(this);
        listeningToLibrary = false;
        topPanel.aboutToClose();
    }
    // The old page is deleted here, while the member still holds the old library.
    coreView.flush();
    // A later notice delivered during the flush has already switched to its library.
    if (notice != libraryNotices)
        return;
    library = loaded;
    if (library != nullptr)
    {
        topPanel.aboutToOpen();
        listeningToLibrary = true;
        library->addListener(this, coreView);
    }
    if (auto* model = navigation())
        model->setMenu(2);
    if (nowPlaying != nullptr)
        nowPlaying->onCoreLibraryLoaded(library);
    resized();
    // Asked for last, so that a page made in answer finds the new library, its listener and the
    // column in place. Without a library no page is requested.
    if (library != nullptr)
        if (auto* model = navigation())
            model->navigateToHome();
}

void MainPanel::onNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<IOVNode> prepared)
{
    OC_ASSERT_MESSAGE_THREAD();
    coreView.queue(&MainPanel::performOnNavigationPageChanged, this, node, prepared);
}

void MainPanel::onLibraryTrackSourcePrepared(void*, ReferenceCountedObjectPtr<IOVNode>,
                                             ReferenceCountedObjectPtr<OVTrackSource> source,
                                             ReferenceCountedObjectPtr<TrackList> trackList)
{
    OC_ASSERT_MESSAGE_THREAD();
    coreView.queue(&MainPanel::performOnLibraryTrackSourcePrepared, this, source, trackList);
}

void MainPanel::performOnLibraryTrackSourcePrepared(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                    ReferenceCountedObjectPtr<TrackList> trackList)
{
    shownSource = source;
    if (source == nullptr)
        return;
    // This kind is shown through the navigation instead of a page made here, so the current page
    // stays until the navigation changes it.
    if (source->getKind() == NodeKind::allTracks)
    {
        if (auto* model = navigation())
            model->navigateToAllTracks();
        return;
    }
    // An empty maker means the source opens no page, and the current one is left up.
    if (auto makePage = createTrackSourcePage(source, trackList))
        showPage(makePage);
}

void MainPanel::onLibraryMediaFolderUnreadable(std::string folder)
{
    OC_ASSERT_MESSAGE_THREAD();
    coreView.queue(&MainPanel::showMediaFolderUnreadable, this, folder);
}

void MainPanel::showMediaFolderUnreadable(std::string folder)
{
    std::string text = Resources::Translate("Media Folder Unreadable Desc");
    // Filled in after translating, so each language can put the folder's name where its sentence
    // needs it.
    StringUtils::ReplaceAll("{folder}", folder, text);
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                           Resources::JuceTranslate("Media Folder Unreadable"),
                                           juce::String::fromUTF8(text.c_str()), Resources::JuceTranslate("OK"));
}

void MainPanel::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    OC_ASSERT_MESSAGE_THREAD();
    coreView.queue(&MainPanel::performOnLibraryWantRemoveTrackSource, this, source);
}

namespace
{
bool sameSource(const ReferenceCountedObjectPtr<OVTrackSource>& a, const ReferenceCountedObjectPtr<OVTrackSource>& b)
{
    // Two nulls do not count as the same source; otherwise removing a null source would send the
    // user home whenever no source is shown.
    if (a == nullptr || b == nullptr)
        return false;
    // Separate objects can stand for one source, so their contents are compared when the pointers
    // differ.
    return a.get() == b.get() || *a == *b;
}
} // namespace

void MainPanel::performOnLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    if (sameSource(source, shownSource))
    {
        shownSource = nullptr;
        if (page != nullptr)
            removeContentComponent();
        resized();
        if (auto* model = navigation())
            model->navigateToHome();
    }
    // Tested independently of the page: the removed source may be shown, active, both or neither.
    if (sameSource(source, activeSource))
    {
        activeSource = nullptr;
        if (nowPlaying != nullptr)
            nowPlaying->setVisible(false);
        resized();
    }
    // The stream manager is told in every case, even when the source was neither shown nor active
    // here.
    if (coreView.core != nullptr)
        if (auto* streamManager = coreView.core->getIStreamManager())
            streamManager->deleteActiveTrackSource(source);
}

void MainPanel::onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource> source,
                                              ReferenceCountedObjectPtr<TrackList>, ReferenceCountedObjectPtr<ITrackRef>,
                                              int64_t, bool, bool, bool, bool)
{
    OC_ASSERT_MESSAGE_THREAD();
    activeSource = source;
    handleTrackSourceChange();
}

void MainPanel::onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackList>,
                                            bool, bool, bool)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A resume only fills an empty slot; it does not replace a source set by an activation.
    if (activeSource == nullptr)
        activeSource = source;
    handleTrackSourceChange();
}

void MainPanel::handleTrackSourceChange()
{
    // This only ever opens the column; removing the active source hides it again. While it is open
    // the layout already fits.
    if (activeSource == nullptr || nowPlaying == nullptr || nowPlaying->isVisible())
        return;
    nowPlaying->setVisible(true);
    resized();
}

void MainPanel::showStreamManager()
{
    OC_ASSERT_MESSAGE_THREAD();
    // showPage calls the maker before it returns, so capturing this is enough.
    showPage([this] { return ShellScreens::get().createRecordingPanel(coreView, library); });
}

void MainPanel::invokeCommandAsync(juce::CommandID command)
{
    // The second argument makes the call asynchronous: the command runs after the current handler
    // has returned.
    if (coreView.commandManager != nullptr)
        coreView.commandManager->invokeDirectly(command, true);
}

} // namespace oc
