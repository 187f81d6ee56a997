/*
 * Builds the track, log, source, recording and now-playing pages, the track table and the contents
 * of several dialogs. The all-tracks and log pages depend on their lookup, and the three source
 * pages on the core and the source; when one is missing, a title-only page takes the place of the
 * real panel, so the caller still gets a component. Such a page also takes over the duty to close
 * the views made for it. The other creators pass their arguments on unchecked.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/dialogs/oc_AboutPanel.h"
#include "oc_juceui/dialogs/oc_AddRadioStationPanel.h"
#include "oc_juceui/dialogs/oc_AppUpdaterPanel.h"
#include "oc_juceui/dialogs/oc_GiveFeedbackPanel.h"
#include "oc_juceui/dialogs/oc_QuickStartPanel.h"
#include "oc_juceui/dialogs/oc_RadioStationEditPanel.h"
#include "oc_juceui/dialogs/oc_SleepTimerPanel.h"
#include "oc_juceui/dialogs/oc_SuggestRadioPanel.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogPanel.h"
#include "oc_juceui/library/oc_InternetRadioPanel.h"
#include "oc_juceui/library/oc_OVPersonalRadioPanel.h"
#include "oc_juceui/library/oc_PlaylistPanel.h"
#include "oc_juceui/library/oc_TrackListBox.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPanel.h"
#include "oc_juceui/recording/oc_RecordingPanel.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

// The track-list, source, recording and now-playing pages and the dialog contents the shell opens. A page
// whose lookup or engine is missing (a shell run without its engine, as some tests run it) shows its title.

namespace oc
{

namespace
{

// The title is a parameter and not read from the component, so the caller decides what is shown.
// The colour comes from the look-and-feel when it is of the application's own class and is grey
// otherwise.
void paintTitle(juce::Component& component, juce::Graphics& g, const juce::String& title)
{
    juce::Colour text = juce::Colours::grey;
    if (auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel()))
        text = lookAndFeel->getDialogSecondaryTextColour();
    g.setColour(text);
    g.setFont(18.0f);
    g.drawFittedText(title, component.getLocalBounds().reduced(10), juce::Justification::centred, 2);
}

// A page that shows only its title, for a screen without its lookup or engine; it registers nothing, so
// closing it has nothing to undo but its list views.
class TitleOnlyPage : public ListeningComponent
{
public:
    // Inside the initialiser the name release means the parameter, not the member of the same
    // name. Without a second argument the function stays empty, and closing the page then does
    // nothing.
    TitleOnlyPage(const juce::String& title, std::function<void()> release = {}) : release(std::move(release))
    {
        // The title is stored only as the component's name, which paint() reads back.
        setName(title);
    }
    ~TitleOnlyPage() override
    {
        // Covers a page that is destroyed without having been told to close. After aboutToClose()
        // the function is empty and this is skipped, so the views are not closed twice.
        if (release)
            release();
    }
    void aboutToClose() override
    {
        if (release)
            release();
        // Emptying the function marks the work as done for the destructor and for a repeated call.
        // It also destroys the captured pointers, so the page no longer keeps the views alive.
        release = nullptr;
    }
    void paint(juce::Graphics& g) override { paintTitle(*this, g, getName()); }

private:
    // Empty when there is nothing to close, or once closing has been done; every call has to test
    // it first, since calling an empty std::function throws.
    std::function<void()> release;
};

// A list view made for a page is closed with the page.
std::unique_ptr<ListeningComponent> pageWithListView(const char* titleKey, ReferenceCountedObjectPtr<IOVListView> listView,
                                                     ReferenceCountedObjectPtr<ITrackView> trackView = nullptr)
{
    // The lambda captures both pointers by value, so the views live at least until the page has
    // closed them. The title key is translated once, when the page is made.
    return std::make_unique<TitleOnlyPage>(Resources::JuceTranslate(titleKey),
                                             [listView, trackView]
                                             {
                                                 if (listView != nullptr)
                                                     listView->aboutToClose();
                                                 // Null for a page that has no track view, such as
                                                 // the log, which leaves the parameter at its
                                                 // default.
                                                 if (trackView != nullptr)
                                                     trackView->aboutToClose();
                                             });
}

// Takes the base type so that radios, personal radios and playlists can share it; a pointer to a
// derived source is converted at the call. The source is only read for its name and is not held by
// the page.
std::unique_ptr<ListeningComponent> sourcePage(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    // The name's bytes are decoded as UTF-8, so accented letters survive. A null source gives an
    // empty title, and the page then shows no text.
    return std::make_unique<TitleOnlyPage>(
        source != nullptr ? juce::String::fromUTF8(source->getName().c_str()) : juce::String());
}

} // namespace

std::unique_ptr<ListeningComponent> ShellScreens::createBrowseAllTracksPanel(CoreView& coreView,
                                                                             ReferenceCountedObjectPtr<ILibrary> library,
                                                                             ReferenceCountedObjectPtr<IOVListView> listView,
                                                                             ReferenceCountedObjectPtr<ITrackView> trackView,
                                                                             ReferenceCountedObjectPtr<AllTracksLookup> lookup)
{
    // Both views go along, because no real panel will exist to close them.
    if (lookup == nullptr)
        return pageWithListView("Tracks", listView, trackView);
    return std::make_unique<BrowseAllTracksPanel>(coreView, library, listView, trackView, lookup);
}

std::unique_ptr<ListeningComponent> ShellScreens::createBrowseLogPanel(CoreView& coreView,
                                                                       ReferenceCountedObjectPtr<ILibrary> library,
                                                                       ReferenceCountedObjectPtr<IOVListView> listView,
                                                                       ReferenceCountedObjectPtr<LogLookup> lookup)
{
    // Only the list view needs closing here. The core view and the library are not used on this
    // path.
    if (lookup == nullptr)
        return pageWithListView("Log", listView);
    return std::make_unique<BrowseLogPanel>(coreView, library, listView, lookup);
}

std::unique_ptr<ListeningComponent> ShellScreens::createRecordingPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library)
{
    // There is no title-only fallback for recording: the panel is built even when the library is
    // null.
    return std::make_unique<RecordingPanel>(coreView, std::move(library));
}

std::unique_ptr<ListeningComponent> ShellScreens::createInternetRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<Radio> source,
                                                                           ReferenceCountedObjectPtr<TrackList> trackList)
{
    // Either condition is enough. With a source named "Jazz" but no core the page shows "Jazz";
    // with a core but no source it stays blank. The track list is not passed to the title-only
    // page, so that page does not close it.
    if (coreView.core == nullptr || source == nullptr)
        return sourcePage(source);
    return std::make_unique<InternetRadioPanel>(coreView, source, trackList);
}

std::unique_ptr<ListeningComponent> ShellScreens::createPersonalRadioPanel(CoreView& coreView,
                                                                           ReferenceCountedObjectPtr<OVPersonalRadio> source,
                                                                           ReferenceCountedObjectPtr<TrackList> trackList)
{
    if (coreView.core == nullptr || source == nullptr)
        return sourcePage(source);
    return std::make_unique<OVPersonalRadioPanel>(coreView, source, trackList);
}

std::unique_ptr<ListeningComponent> ShellScreens::createPlaylistPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                                                                      ReferenceCountedObjectPtr<TrackList> trackList)
{
    if (coreView.core == nullptr || source == nullptr)
        return sourcePage(source);
    // Reached only with both a core and a source, so the panel can rely on having them when it is
    // constructed.
    return std::make_unique<PlaylistPanel>(coreView, source, trackList);
}

std::unique_ptr<ShellScreens::TrackTableContent> ShellScreens::createTrackListBox(CoreView& coreView,
                                                                                  ReferenceCountedObjectPtr<ILibrary> library,
                                                                                  ReferenceCountedObjectPtr<TrackList> trackList,
                                                                                  bool allowDragAndDrop)
{
    // The holder is returned as TrackTableContent, whose setCurrent() still has to be called
    // before the table has a track view to show.
    return std::make_unique<TrackTableHolder>(coreView, std::move(library), std::move(trackList), allowDragAndDrop);
}

void ShellScreens::launchRadioStationEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                               ReferenceCountedObjectPtr<Radio> station, juce::Colour background)
{
    // The editor is not returned, so the caller has no handle to it and cannot wait here for its
    // result.
    RadioStationEditPanel::launchAsync(coreView, std::move(library), std::move(station), background);
}

std::unique_ptr<ShellScreens::NowPlayingColumn> ShellScreens::createNowPlayingPanel(CoreView& coreView)
{
    return std::make_unique<NowPlayingPanel>(coreView);
}

std::unique_ptr<juce::Component> ShellScreens::createAboutPanel(CoreView& coreView)
{
    return std::make_unique<AboutPanel>(coreView);
}

std::unique_ptr<juce::Component> ShellScreens::createGiveFeedbackPanel(CoreView& coreView)
{
    return std::make_unique<GiveFeedbackPanel>(coreView);
}

std::unique_ptr<ShellScreens::SuggestRadioContent> ShellScreens::createSuggestRadioPanel(CoreView& coreView)
{
    // The return type exposes setParams(), whose name, homepage and stream match the three text
    // getters of AddRadioStationContent. An opener can therefore carry the entries of the add
    // dialog over into this form.
    return std::make_unique<SuggestRadioPanel>(coreView);
}

std::unique_ptr<juce::Component> ShellScreens::createSleepTimerPanel(CoreView& coreView)
{
    return std::make_unique<SleepTimerPanel>(coreView);
}

std::unique_ptr<juce::Component> ShellScreens::createQuickStartPanel(CoreView& coreView)
{
    return std::make_unique<QuickStartPanel>(coreView);
}

std::unique_ptr<juce::Component> ShellScreens::createAppUpdaterPanel(CoreView& coreView)
{
    return std::make_unique<AppUpdaterPanel>(coreView);
}

std::unique_ptr<ShellScreens::AddRadioStationContent> ShellScreens::createAddRadioStationPanel(CoreView& coreView)
{
    // The opener needs the wider type to read the fields and to ask for the new station, so it
    // must do that while it still owns the panel.
    return std::make_unique<AddRadioStationPanel>(coreView);
}

} // namespace oc
