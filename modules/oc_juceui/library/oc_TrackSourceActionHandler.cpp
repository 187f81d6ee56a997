/*
 * Carries out the play, record, favourite and further actions for one track source. The two menus
 * work in pairs: a create method decides which items the source offers, a handle method runs the
 * menu at the button, and a perform method acts on the chosen item. Menus and dialogs run modally,
 * so messages are handled meanwhile and the button and this handler may be gone afterwards; after
 * such a run the button is checked before any member is used. Entry points assert the message
 * thread.
 */
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

namespace oc
{

namespace
{

// Like libraryOf, gives null while the view has no core, and callers then do nothing.
ITransport* transportOf(CoreView& coreView)
{
    return coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
}

ReferenceCountedObjectPtr<ILibrary> libraryOf(CoreView& coreView)
{
    return coreView.core != nullptr ? coreView.core->getLibrary() : nullptr;
}

juce::String tr(const char* key)
{
    return Resources::JuceTranslate(key);
}

juce::String nameOf(const OVTrackSource& source)
{
    return juce::String::fromUTF8(source.getName().c_str());
}

// A menu or call-out closes at once while no window of the program is active. Right after a dialog went, the
// window manager may not have handed the focus back to the window yet: the click's window asks for it and the
// menu waits until it has it, a moment at most.
void waitForActiveWindow(juce::Component* clicked)
{
    // With no button, or when the program already has the focus, there is no wait.
    if (clicked == nullptr || juce::Process::isForegroundProcess())
        return;
    if (auto* window = clicked->getTopLevelComponent(); window != nullptr && window->isShowing())
        window->toFront(true);
    const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 500;
    // Messages run in slices of 10 ms for up to about 500 ms. They can delete the clicked button,
    // so callers must hold a SafePointer to it from before this call.
    while (!juce::Process::isForegroundProcess() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

// Runs the menu modally at the button; 0 when it was dismissed.
int showAt(juce::PopupMenu menu, juce::Button* button)
{
    const juce::Component::SafePointer<juce::Button> target(button);
    waitForActiveWindow(button);
    // The button existed at the call but went during the wait; 0 then reads like a dismissed menu.
    if (button != nullptr && target == nullptr)
        return 0;
    juce::PopupMenu::Options options;
    // Without a button the menu opens at the mouse.
    if (button != nullptr)
        options = options.withTargetComponent(button);
    return menu.showMenu(options);
}

void launchAt(std::unique_ptr<juce::Component> content, juce::Button* button)
{
    if (content == nullptr)
        return;
    const juce::Component::SafePointer<juce::Button> target(button);
    waitForActiveWindow(button);
    if (button != nullptr && target == nullptr)
        return;
    // Read only after the wait, when the button is known to exist still. With no parent component
    // given, the call-out needs screen coordinates.
    const juce::Rectangle<int> area = button != nullptr ? button->getScreenBounds() : juce::Rectangle<int>();
    // Returns at once and takes over the content, unlike showAt, which blocks until a choice is
    // made.
    juce::CallOutBox::launchAsynchronously(std::move(content), area, nullptr);
}

} // namespace

// Gives the body text for confirmDelete. Other kinds get an empty text, and the question then
// rests on the dialog's title alone.
juce::String TrackSourceActionHandler::deleteMessageFor(int32_t kind)
{
    switch (kind)
    {
    case NodeKind::radioStation:
        return tr("Delete Confirm Internet Radio");
    case NodeKind::personalRadio:
        return tr("Delete Confirm Personal Radio");
    case NodeKind::playlist:
        return tr("Delete Confirm Playlist");
    default:
        return {};
    }
}

TrackSourceActionHandler::TrackSourceActionHandler(CoreView& view, ReferenceCountedObjectPtr<OVTrackSource> trackSource)
    : coreView(view), source(std::move(trackSource))
{
    OC_ASSERT_MESSAGE_THREAD();
}

void TrackSourceActionHandler::handlePlay(juce::Button*)
{
    OC_ASSERT_MESSAGE_THREAD();
    ITransport* transport = transportOf(coreView);
    if (transport == nullptr || source == nullptr)
        return;
    const auto current = transport->getCurrentTrackSource();
    // Sources are compared by value, so another object for the same source also counts as the
    // current one. Play thus stops the running source, and starts it if it is stopped or another
    // one is current.
    if (current != nullptr && *current == *source && !transport->getIsStopped())
        transport->stop();
    else
        transport->setCurrentTrackSource(source, nullptr, -1, true);
}

juce::PopupMenu TrackSourceActionHandler::createRecordMenu() const
{
    OC_ASSERT_MESSAGE_THREAD();
    juce::PopupMenu menu;
    ITransport* transport = transportOf(coreView);
    // An empty menu means that recording does not apply, and handleRecord then opens nothing. Only
    // stations and personal radios can be recorded.
    if (transport == nullptr || source == nullptr || !(source->isRadioStation() || source->isPersonalRadio()))
        return menu;
    bool recording = false, paused = false, background = false, split = false;
    transport->getRecordingFlags(source, recording, paused, background, split);
    // An item is disabled when it would ask for the mode already running. While recording with
    // splitting in the foreground, this one is off, but continuous recording and splitting in the
    // background can still be chosen.
    menu.addItem(recordAndSplit, tr("Record and split"), !recording || !split);
    // Continuous recording is offered for stations only, not for personal radios.
    if (source->isRadioStation())
        menu.addItem(recordContinuously, tr("Record continuously"), !recording || split);
    menu.addSeparator();
    menu.addItem(recordAndSplitInBackground, tr("Record & split in background"), !recording || !split || !background);
    if (source->isRadioStation())
        menu.addItem(recordContinuouslyInBackground, tr("Record continuously in background"),
                     !recording || split || !background);
    menu.addSeparator();
    menu.addItem(stopRecording, tr("Stop recording"), recording);
    return menu;
}

void TrackSourceActionHandler::handleRecord(juce::Button* button)
{
    OC_ASSERT_MESSAGE_THREAD();
    const juce::PopupMenu menu = createRecordMenu();
    if (menu.getNumItems() == 0)
        return;
    // Taken before the menu runs, as afterwards the raw pointer could no longer tell whether the
    // button exists.
    const juce::Component::SafePointer<juce::Button> owner(button);
    const int item = showAt(menu, button);
    // The modal run may have let the owner (and with it this handler) go.
    if (button != nullptr && owner == nullptr)
        return;
    performRecordItem(item);
}

void TrackSourceActionHandler::performRecordItem(int item)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Looked up anew rather than carried over from the menu, which ran messages in between.
    ITransport* transport = transportOf(coreView);
    if (transport == nullptr || source == nullptr)
        return;
    switch (item)
    {
    case recordAndSplit:
        // The last argument is what sets splitting apart from continuous recording in the next
        // case.
        transport->setCurrentTrackSource(source, nullptr, -1, true, false, false, true);
        break;
    case recordContinuously:
        // Repeats the menu's rule, because the item number comes from the caller and need not stem
        // from a menu built for this source.
        if (source->isRadioStation())
            transport->setCurrentTrackSource(source, nullptr, -1, true, false, false, false);
        break;
    case recordAndSplitInBackground:
        // Here the first flag chooses splitting; the continuous case below passes false. This call
        // does not make the source the current one.
        transport->startRecordingTrackSources({ source }, true, true);
        break;
    case recordContinuouslyInBackground:
        if (source->isRadioStation())
            transport->startRecordingTrackSources({ source }, false, true);
        break;
    case stopRecording:
        transport->stopRecordingTrackSources({ source }, false);
        break;
    // A dismissed menu gives 0 and ends here.
    default:
        break;
    }
}

void TrackSourceActionHandler::handleFavorite(juce::Button*)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (auto library = libraryOf(coreView); library != nullptr && source != nullptr)
        library->toggleFavorite(source);
}

// Builds the items from the kind of source: a personal radio gets its station items, export and
// rename, whereas a station gets export and edit but no rename.
juce::PopupMenu TrackSourceActionHandler::createMoreMenu() const
{
    OC_ASSERT_MESSAGE_THREAD();
    juce::PopupMenu menu;
    if (source == nullptr)
        return menu;
    const bool station = source->isRadioStation();
    const bool personalRadio = source->isPersonalRadio();
    if (station)
        menu.addItem(addStationToPersonalRadio, tr("Add station to personal radio"));
    if (personalRadio)
    {
        menu.addItem(addStationsToPersonalRadio, tr("Add stations to personal radio"));
        menu.addItem(showRemoveStations, tr("Show / remove stations"));
    }
    menu.addItem(exportAllTracks, tr("Export all tracks"));
    if (station)
        menu.addItem(editRadioStation, tr("Edit radio station"));
    if (personalRadio || source->isPlaylist())
        menu.addItem(renameSource, tr("Rename"));
    // Deleting the all-tracks list would remove every recording.
    if (!source->isAllTracks())
        menu.addItem(deleteSource, tr("Delete"));
    return menu;
}

// The result is true only when the rename dialog ran and the button outlived it. Other choices, a
// dismissed menu and a vanished button give false.
bool TrackSourceActionHandler::handleMore(OVLookAndFeelBase& lookAndFeel, juce::Button* button, ITrackView* trackView)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (source == nullptr)
        return false;
    const juce::Component::SafePointer<juce::Button> owner(button);
    const int item = showAt(createMoreMenu(), button);
    // The handler may have gone with the button, so performMoreItem must not be reached.
    if (button != nullptr && owner == nullptr)
        return false;
    return performMoreItem(item, lookAndFeel, button, trackView);
}

bool TrackSourceActionHandler::performMoreItem(int item, OVLookAndFeelBase& lookAndFeel, juce::Button* button,
                                               ITrackView* trackView)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (source == nullptr)
        return false;
    switch (item)
    {
    case addStationToPersonalRadio:
        askForPersonalRadioSelection();
        break;
    case addStationsToPersonalRadio:
        showAddFeedsDialog(button);
        break;
    case showRemoveStations:
        showFeedsDialog(button);
        break;
    case exportAllTracks:
        // The tracks come from the view passed in, not from the source, which only lends its name;
        // without a view nothing is exported.
        if (trackView != nullptr && coreView.core != nullptr)
            coreView.core->showTrackExportDialog(trackView->getAllTrackRefs(), source->getName());
        break;
    case editRadioStation:
        // The edit panel needs the station type itself; the cast gives null for any other source
        // and the panel stays closed.
        if (auto station = ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(source.get())))
            ShellScreens::get().launchRadioStationEditPanel(coreView, libraryOf(coreView), station,
                                                            lookAndFeel.getDialogBackgroundColour());
        break;
    case renameSource:
        return rename(button);
    case deleteSource:
        // The all-tracks list is refused here too, so an item number passed in directly cannot
        // delete it.
        if (!source->isAllTracks())
            confirmDelete(button);
        break;
    default:
        break;
    }
    return false;
}

void TrackSourceActionHandler::askForPersonalRadioSelection()
{
    auto library = libraryOf(coreView);
    if (library == nullptr)
        return;
    // The request goes to the library with a new node of this kind and the handler itself, and no
    // picker is opened here.
    auto node = OVNode::New(OVNodeData::New(NodeKind::addToPersonalRadio, "", "", "", ""));
    library->getPersonalRadioSelection(this, ReferenceCountedObjectPtr<IOVNode>(node.get()), true);
}

bool TrackSourceActionHandler::rename(juce::Button* button)
{
    // The dialog runs its own message loop, during which the button can be deleted.
    const juce::Component::SafePointer<juce::Button> owner(button);
    const juce::String message = source->isPlaylist() ? tr("Playlist Name:") : tr("Personal Radio Name:");
    juce::AlertWindow window(tr("Rename"), message, juce::MessageBoxIconType::QuestionIcon, button);
    window.addTextEditor("Name", nameOf(*source));
    window.addButton(tr("OK"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton(tr("Cancel"), 0);
    // After the last item: every addition lays the editors out at the alert's own height again.
    if (auto* editor = window.getTextEditor("Name"))
    {
        OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(window);
        lookAndFeel.prepareEditor(*editor, lookAndFeel.getRegularTextFont());
        editor->setSize(editor->getWidth(), 30);
    }
    const int result = window.runModalLoop();
    // This has to come before source is used, as the handler may not exist any more. The window is
    // local and can still be read.
    if (button != nullptr && owner == nullptr)
        return false;
    // A name of blanks only becomes empty and is dropped, just like Cancel; " Jazz " is stored as
    // "Jazz".
    const juce::String name = window.getTextEditorContents("Name").trim();
    if (result == 1 && name.isNotEmpty())
    {
        source->setName(name.toStdString());
        source->setUserStarted(true);
        // The source object already has the new name at this point; the library is told
        // afterwards.
        if (auto library = libraryOf(coreView))
            library->updateTrackSource(source);
    }
    // Also true after Cancel or an empty name, so callers cannot take it as a sign that the name
    // changed.
    return true;
}

void TrackSourceActionHandler::confirmDelete(juce::Button* button)
{
    const juce::Component::SafePointer<juce::Button> owner(button);
    juce::AlertWindow window(tr("Delete ") + nameOf(*source), deleteMessageFor(source->getKind()),
                             juce::MessageBoxIconType::QuestionIcon, button);
    window.addButton(tr("Yes"), 1);
    window.addButton(tr("No"), 0);
    const int result = window.runModalLoop();
    // Anything but Yes leaves the source alone, and so does a Yes given after the button went,
    // since source may have gone with the handler.
    if ((button != nullptr && owner == nullptr) || result != 1)
        return;
    if (auto library = libraryOf(coreView))
        library->deleteTrackSource(source);
}

void TrackSourceActionHandler::showAddFeedsDialog(juce::Button* button)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The call-out opens asynchronously, so this returns while it is still on screen. If the
    // picker gives no content, launchAt opens nothing.
    if (source != nullptr)
        launchAt(TrackSourcePickers::createAddFeeds(coreView, source), button);
}

void TrackSourceActionHandler::showFeedsDialog(juce::Button* button)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (source != nullptr)
        launchAt(TrackSourcePickers::createFeedList(coreView, source), button);
}

// Public way in for a node that is already at hand: the node goes to the picker with the source,
// and the call-out opens at the button like the other two.
void TrackSourceActionHandler::showAddToPersonalRadioDialog(juce::Button* button, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (source != nullptr)
        launchAt(TrackSourcePickers::createAddToPersonalRadio(coreView, source, node), button);
}

} // namespace oc
