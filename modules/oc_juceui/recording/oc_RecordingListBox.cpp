/*
 * Shows the page's recording sources as a table and turns menu choices into transport and library
 * calls. No list is kept here: rows are read from the owning page on each request, and the stream
 * manager's record for a source is looked up by its pointer. JUCE asks for the row count and then
 * has refreshComponentForCell create or refill each cell. A popup click on a row or an indicator
 * leads to handlePopupMenu, which builds the menu from the selection and passes the choice to
 * performAction. After the page's data changes, refresh must be called to bring the cells up to
 * date.
 */
#include "oc_juceui/recording/oc_RecordingListBox.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/containers/oc_TableColumns.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/recording/oc_RecordingListCell.h"
#include "oc_juceui/recording/oc_RecordingPanel.h"

#include <algorithm>
#include <string>

namespace oc
{

namespace
{

// The ids must be those of ColumnId, because refreshComponentForCell decides by id what a cell
// shows. JUCE does not accept 0 as a column id.
constexpr TableColumn recordingTableColumns[] = {
    { RecordingListBox::nameColumn, "Name", 320 },
    { RecordingListBox::tracksColumn, "Tracks", 320 },
    { RecordingListBox::statusColumn, "Status", 160 },
};

// Translations come as UTF-8, and juce::String's constructor from a plain char pointer expects
// ASCII, hence the explicit conversion.
juce::String recordingText(const std::string& key)
{
    return juce::String::fromUTF8(Resources::Translate(key).c_str());
}

// An active source whose feed lost its connection says so rather than that it records.
void showReconnecting(const IStreamManager::ActiveTrackSource& record, std::string& title, std::string& description)
{
    // Only the two active states are overridden. With NoNetwork or StorageLow, for example, the
    // texts passed in stay, so the more specific reason is still shown.
    const bool active = record.state == IStreamManager::Active || record.state == IStreamManager::ActiveReserved;
    if (record.trackSource == nullptr || !record.reconnecting || !active)
        return;
    title = Resources::Translate("Streaming Reconnecting");
    description = Resources::Translate("Streaming Reconnecting Desc");
}

// The state indicator's picture, in the order the rules are checked.
juce::Drawable* createRecordingStateIcon(const IStreamManager::ActiveTrackSource& record, juce::Colour colour)
{
    // The caller owns the returned drawable and has to free it.
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Colour none = juce::Colours::transparentBlack;
    if (record.state == IStreamManager::NoNetwork)
        return icons.createNoInternetIcon(colour);
    if (record.state == IStreamManager::StorageLow)
        return icons.createStorageLowIcon(colour);
    if (record.state == IStreamManager::RecordingDisabled)
        return icons.createRecordingDisabledIcon(colour);
    // Reached only when none of the three problem states applies, so a live source with low
    // storage shows the storage icon. Live in turn wins over the recording shapes below.
    if (record.live)
        return icons.createStreamingIcon(colour);
    if (record.splitStream)
        return record.stopped ? icons.createRecordAndSplitPausedIcon(colour, none)
                              : icons.createRecordAndSplitIcon(colour, none);
    return record.stopped ? icons.createRecordContinuouslyPausedIcon(colour, none)
                          : icons.createRecordContinuouslyIcon(colour, none);
}

// Needs a non-null source, which the caller checks. The result is a translation key, not text to
// display.
const char* playingTooltipKey(const ReferenceCountedObjectPtr<OVTrackSource>& source)
{
    if (source->isRadioStation())
        return "Radio is playing";
    if (source->isPersonalRadio())
        return "Station list is playing";
    return "Playlist is playing";
}

} // namespace

RecordingListBox::RecordingListBox(RecordingPanel& page) : juce::TableListBox("RecordingListBox", nullptr), owner(page)
{
    // The model base is built after the table: it can be handed over only now.
    setModel(this);
    applyTextColour();
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    setHeaderHeight(lookAndFeel.getTableHeaderHeight());
    addTableColumns(*this, recordingTableColumns);
    // More than one selected row leads to the shorter batch menu in createPopupMenu.
    setMultipleSelectionEnabled(true);
    setRowHeight(lookAndFeel.getTableRowHeight());
}

RecordingListBox::~RecordingListBox()
{
    // The model base is destroyed before the table base, so the table has to let go of the pointer
    // while the model still exists.
    setModel(nullptr);
}

void RecordingListBox::applyTextColour()
{
    setColour(juce::ListBox::textColourId, OVLookAndFeelBase::of(*this).getPrimaryTextColor());
}

// updateContent makes JUCE ask for the row count again and refresh the visible cells. Nothing in
// this class watches the sources or their states, so the page has to call this after a change.
void RecordingListBox::refresh()
{
    updateContent();
    resized();
    repaint();
}

void RecordingListBox::lookAndFeelChanged()
{
    juce::TableListBox::lookAndFeelChanged();
    applyTextColour();
    // Cell fonts and colours are set in refreshComponentForCell, not when painting, so the cells
    // must be refilled to take on the new theme.
    refresh();
}

// A row outside the current list gives null, which covers a row number that outlived a shrinking
// list.
RecordingListBox::SourcePtr RecordingListBox::getTrackSource(int row) const
{
    const auto& sources = owner.getRecordingSources();
    if (row < 0 || row >= static_cast<int>(sources.size()))
        return nullptr;
    return sources[static_cast<size_t>(row)];
}

IStreamManager::ActiveTrackSource RecordingListBox::getActiveTrackSource(const SourcePtr& source) const
{
    const auto& known = owner.getStreamManagerState().activeTrackSources;
    // A null or unknown source falls through to a default record. Callers recognise that by its
    // null trackSource, so they should test it before trusting the other fields. The record is a
    // copy and does not follow later state changes.
    if (const auto found = known.find(source.get()); source != nullptr && found != known.end())
        return found->second;
    return {};
}

bool RecordingListBox::getTrackSourceIsPlaying(const SourcePtr& source) const
{
    const SourcePtr& current = owner.getCurrentTrackSource();
    // Compares object identity. Two null sources do not count as a match, so nothing is marked as
    // playing without a current source.
    return owner.getIsPlaying() && current != nullptr && current.get() == source.get();
}

bool RecordingListBox::isRecording(const IStreamManager::ActiveTrackSource& record)
{
    // A live source fails this test even in an active state: its menu greys "Stop recording" and
    // enables removal.
    return record.trackSource != nullptr && record.state != IStreamManager::Stopped && !record.live &&
           !record.tracksOnly;
}

int RecordingListBox::getNumRows()
{
    return static_cast<int>(owner.getRecordingSources().size());
}

void RecordingListBox::paintRowBackground(juce::Graphics& g, int, int width, int height, bool selected)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    lookAndFeel.drawListEntryBackground(g, { 0, 0, width, height }, false, selected, false,
                                        lookAndFeel.getListEntryBackgroundPlayingFillColour(),
                                        lookAndFeel.getListEntryBackgroundPlayingStrokeColour(),
                                        lookAndFeel.getListEntryBackgroundOnFillColour(),
                                        lookAndFeel.getListEntryBackgroundOnStrokeColour());
}

// JUCE hands over ownership of the existing component: it must be either returned or deleted here.
// The returned cell then belongs to the table.
juce::Component* RecordingListBox::refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing)
{
    // JUCE may ask for rows past the last one to fill the visible area; those get no cell.
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const SourcePtr source = getTrackSource(row);
    const IStreamManager::ActiveTrackSource record = getActiveTrackSource(source);
    // The cast gives null both for no component and for one of another type. Deleting null is
    // harmless, so one branch handles both.
    auto* cell = dynamic_cast<RecordingListCell*>(existing);
    if (cell != nullptr)
        cell->refresh(source, record, row, columnId);
    else
    {
        delete existing;
        cell = new RecordingListCell(*this, source, record, row, columnId);
    }

    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    const juce::Colour textColour = selected ? lookAndFeel.getHighlightTextColour() : lookAndFeel.getPrimaryTextColor();
    const juce::Colour indicatorColour =
        selected ? lookAndFeel.getHighlightTextColour() : lookAndFeel.getSecondaryTextColor();
    LabelButton& text = cell->getText();
    // The text lets clicks through to the table row, which then selects it and calls cellClicked.
    // Only the indicators catch clicks themselves.
    text.setClickable(false);
    text.setInterceptsMouseClicks(false, false);
    text.setColour(LabelButton::textColourId, textColour);
    text.setFont(lookAndFeel.getRegularTextFont());

    auto& playIndicator = cell->getPlayIndicator();
    auto& stateIndicator = cell->getStateIndicator();
    // A reused cell may still show what another row or state left behind, so the indicators start
    // hidden and are switched on again only where needed.
    playIndicator.setVisible(false);
    stateIndicator.setVisible(false);
    stateIndicator.setTooltip({});

    if (columnId == nameColumn)
        text.setButtonText(source != nullptr ? juce::String::fromUTF8(source->getName().c_str()) : juce::String());
    else if (columnId == tracksColumn)
    {
        text.setButtonText(juce::String::fromUTF8(record.streamingTitle.c_str()));
        if (source != nullptr && getTrackSourceIsPlaying(source))
        {
            std::unique_ptr<juce::Drawable> icon(
                OVLookAndFeel::getIcons().createPlayIcon(indicatorColour, juce::Colours::transparentBlack));
            playIndicator.setImages(icon.get());
            playIndicator.setTooltip(recordingText(playingTooltipKey(source)));
            playIndicator.setVisible(true);
        }
        // Wider than isRecording: live sources get an indicator too, but in the text's secondary
        // or highlight colour instead of the recording colour.
        if (record.trackSource != nullptr && record.state != IStreamManager::Stopped && !record.tracksOnly)
        {
            const juce::Colour colour = record.live ? indicatorColour : lookAndFeel.getRecordingNormalFillColour();
            std::unique_ptr<juce::Drawable> icon(createRecordingStateIcon(record, colour));
            stateIndicator.setImages(icon.get());
            std::string title;
            std::string description;
            IStreamManager::getInfoForState(record.state, record.live, record.background, false, title, description);
            // Has to follow getInfoForState, because it replaces the texts that call filled in.
            showReconnecting(record, title, description);
            stateIndicator.setTooltip(juce::String::fromUTF8((title + "\n\n" + description).c_str()));
            stateIndicator.setVisible(true);
        }
    }
    else
    {
        // A source the stream manager does not know is shown as Stopped, with live and background
        // taken as false instead of read from the default record.
        const bool known = record.trackSource != nullptr;
        std::string title;
        std::string description;
        IStreamManager::getInfoForState(known ? record.state : IStreamManager::Stopped, known && record.live,
                                        known && record.background, true, title, description);
        showReconnecting(record, title, description);
        text.setButtonText(juce::String::fromUTF8(title.c_str()));
    }
    // Must come last: the layout depends on the text and on which indicators are visible, and JUCE
    // sends no resize to a reused cell whose size stayed the same.
    cell->resized();
    return cell;
}

// Gives a tooltip only when the text is cut off. In a 320 pixel column, text of 300 with the state
// indicator needs 324 and gets one; without indicators it needs 308 and gets none. A row without a
// cell component gives an empty string.
juce::String RecordingListBox::getCellTooltip(int row, int columnId)
{
    auto* cell = dynamic_cast<RecordingListCell*>(getCellComponent(columnId, row));
    if (cell == nullptr || cell->getWidth() >= cell->getPreferedSize())
        return {};
    return cell->getText().getButtonText();
}

void RecordingListBox::cellClicked(int row, int, const juce::MouseEvent& event)
{
    // JUCE has updated the selection by now. A popup click on a row that is already selected keeps
    // a multiple selection, so the menu applies to all of it.
    if (event.mods.isPopupMenu())
        handlePopupMenu(row);
}

std::vector<RecordingListBox::SourcePtr> RecordingListBox::getSelectedTrackSources() const
{
    std::vector<SourcePtr> sources;
    const juce::SparseSet<int> selected = getSelectedRows();
    // Rows that no longer have a source are skipped, so the result can be shorter than the
    // selection.
    for (int i = 0; i < selected.size(); ++i)
        if (SourcePtr source = getTrackSource(selected[i]))
            sources.push_back(source);
    return sources;
}

juce::PopupMenu RecordingListBox::createPopupMenu(const std::vector<SourcePtr>& sources) const
{
    juce::PopupMenu menu;
    if (sources.empty())
        return menu;
    if (sources.size() == 1)
    {
        const SourcePtr& source = sources.front();
        const IStreamManager::ActiveTrackSource record = getActiveTrackSource(source);
        const bool recording = isRecording(record);
        const bool playing = getTrackSourceIsPlaying(source);
        const bool split = record.splitStream;
        const bool background = record.background;
        menu.addItem(display, recordingText("Display2"));
        menu.addSeparator();
        menu.addItem(startPlayback, recordingText("Start playback"), !playing);
        menu.addItem(pausePlayback, recordingText("Pause playback"), playing);
        menu.addItem(stopPlaybackAndRecording, recordingText("Stop playback and recording"), playing && recording);
        menu.addSeparator();
        // One id serves both labels. While the source splits in the foreground, the item reads
        // "Record & split in background" and is enabled; once it does so in the background, it
        // reads "Record and split" and is greyed.
        menu.addItem(recordAndSplit,
                     recordingText(recording && split && !background ? "Record & split in background" : "Record and split"),
                     !(recording && split && background));
        if (source->isRadioStation())
            menu.addItem(recordContinuously,
                         recordingText(recording && !split && !background ? "Record continuously in background"
                                                                          : "Record continuously"),
                         !(recording && background && !split));
        menu.addItem(stopRecording, recordingText("Stop recording"), recording);
        menu.addSeparator();
        // A single recording source has to be stopped before it can be removed. The batch menu
        // leaves its item enabled, since removeFromRecordingList stops recording sources itself.
        menu.addItem(removeFromRecording, recordingText("Remove from \"Recording\""), !recording);
        return menu;
    }

    // The flags start true and are narrowed by each source; the list has at least two here. With
    // one source splitting and one recording continuously, both record items and the stop item are
    // enabled.
    bool allSplit = true;
    bool allContinuous = true;
    bool anyRecording = false;
    for (const SourcePtr& source : sources)
    {
        const IStreamManager::ActiveTrackSource record = getActiveTrackSource(source);
        const bool recording = isRecording(record);
        allSplit = allSplit && recording && record.splitStream;
        allContinuous = allContinuous && recording && !record.splitStream;
        anyRecording = anyRecording || recording;
    }
    menu.addItem(recordAndSplit, recordingText("Record and split"), !allSplit);
    menu.addItem(recordContinuously, recordingText("Record continuously"), !allContinuous);
    menu.addItem(stopRecording, recordingText("Stop recording"), anyRecording);
    menu.addSeparator();
    menu.addItem(removeFromRecording, recordingText("Remove from \"Recording\""));
    return menu;
}

void RecordingListBox::handlePopupMenu(int row)
{
    // The row only serves to check that it has a cell on screen; the menu itself works on the
    // selection.
    if (getCellComponent(nameColumn, row) == nullptr)
        return;
    const std::vector<SourcePtr> sources = getSelectedTrackSources();
    if (sources.empty())
        return;
    // The menu blocks until it is closed, and the list may change meanwhile. The sources were
    // collected before as counted pointers, so the action still applies to what was selected.
    // Dismissing the menu gives 0.
    const int choice = createPopupMenu(sources).show();
    if (choice > 0)
        performAction(static_cast<RecordingAction>(choice), sources);
}

void RecordingListBox::performAction(RecordingAction action, const std::vector<SourcePtr>& sources)
{
    IOVCore* core = owner.getCoreView().core.get();
    if (core == nullptr || sources.empty())
        return;
    ITransport* transport = core->getTransport();
    const ReferenceCountedObjectPtr<ILibrary> library = core->getLibrary();
    // The display and start actions use only this source; the menu offers them for a single
    // selection. The record, stop recording and remove actions take the whole list.
    const SourcePtr& first = sources.front();
    switch (action)
    {
    case display:
        if (library != nullptr)
            library->getTrackSource(this, nullptr, first);
        return;
    case startPlayback:
        if (transport == nullptr)
            return;
        // Another source, or a stopped transport, is set up from the start with no ref and frame
        // -1. If this source is already loaded but not playing, it is only resumed; if it plays,
        // nothing happens.
        if (transport->getCurrentTrackSource().get() != first.get() || transport->getIsStopped())
            transport->setCurrentTrackSource(first, nullptr, -1, true);
        else if (!transport->getPlaybackOnPlay())
            transport->setPlay(true, false);
        return;
    case pausePlayback:
        if (transport != nullptr)
            transport->setPlay(false, false);
        return;
    // Acts on the transport, not on the chosen source. That fits because the menu enables it, like
    // pausing, only for the source that is playing.
    case stopPlaybackAndRecording:
        if (transport != nullptr)
            transport->stop();
        return;
    case recordAndSplit:
        // The first flag tells splitting from continuous recording. The second is true in both
        // cases, as for the background items in TransportRecordControls::performMode.
        if (transport != nullptr)
            transport->startRecordingTrackSources(sources, true, true);
        return;
    case recordContinuously:
        if (transport != nullptr)
            transport->startRecordingTrackSources(sources, false, true);
        return;
    case stopRecording:
        if (transport != nullptr)
            transport->stopRecordingTrackSources(sources, false);
        return;
    case removeFromRecording:
        removeFromRecordingList(sources);
        return;
    }
}

// A source that leaves the list must not go on recording where no page shows it: the ones that record are
// stopped first, then all leave the list.
void RecordingListBox::removeFromRecordingList(const std::vector<SourcePtr>& sources)
{
    IOVCore* core = owner.getCoreView().core.get();
    ITransport* transport = core != nullptr ? core->getTransport() : nullptr;
    const ReferenceCountedObjectPtr<ILibrary> library = core != nullptr ? core->getLibrary() : nullptr;
    // The state is looked up again now, because it may have changed while the menu was open.
    std::vector<SourcePtr> recording;
    for (const SourcePtr& source : sources)
        if (isRecording(getActiveTrackSource(source)))
            recording.push_back(source);
    if (!recording.empty() && transport != nullptr)
        transport->stopRecordingTrackSources(recording, false);
    if (library != nullptr)
        library->removeTrackSourcesFromRecording(sources);
}

} // namespace oc
