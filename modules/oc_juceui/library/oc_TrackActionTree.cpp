/*
 * Carries out what the user picks on one page of the track call-out. A pick arrives in
 * onOVListViewSelectNode, which chooses by the node's kind: known actions work on the page's
 * references and then close the call-out, while other kinds are handed to the listening rows. Once
 * a node has been prepared, onOVListViewPrepareFinished either slides in a further page with the
 * same references or shows the node on this one. The public dialog and append methods close the
 * call-out themselves, as their last step on this page, because closing leads to the page's
 * deletion.
 */
#include "oc_juceui/library/oc_TrackActionTree.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_CreatePlaylistPanel.h"
#include "oc_juceui/library/oc_TrackActionHeader.h"
#include "oc_juceui/library/oc_TrackActionTreeItem.h"

#include "workspace/oc_Workspace.h"

#include <algorithm>
#include <map>

namespace oc
{

namespace
{

// A missing node or a node without data gives -1, so callers can pass any node unchecked.
int32_t actionKindOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? data->getKind() : -1;
}

// A null reference or one without media counts as unfinished, so the lists filtered with this hold
// no null references.
bool isFinished(const ReferenceCountedObjectPtr<ITrackRef>& ref)
{
    const auto media = ref != nullptr ? ref->getITrackMedia() : nullptr;
    return media != nullptr && media->getWritingHasFinished();
}

} // namespace

TrackActionTree::TrackActionTree(CoreView& view, const Refs& references) : NavigationTree(view), refs(references)
{
}

juce::TreeViewItem* TrackActionTree::createEntry(int index)
{
    return new TrackActionTreeItem(*this, index);
}

// Outside a call-out box no parent is found and nothing happens.
void TrackActionTree::closeCallOut(juce::Component& inside)
{
    if (auto* box = inside.findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState(0);
}

TrackActionTree::Refs TrackActionTree::finishedRefs() const
{
    Refs finished;
    std::copy_if(refs.begin(), refs.end(), std::back_inserter(finished), isFinished);
    return finished;
}

// The kinds that break close the call-out even when the action found nothing to do, for example
// without a current track. A new playlist returns early because its panel slides into the same
// box, and a forwarded node leaves the box open for whatever the listeners do next.
void TrackActionTree::onOVListViewSelectNode(NodePtr node)
{
    switch (actionKindOf(node))
    {
    case NodeKind::newPlaylist:
        pushCreatePlaylistPanel();
        return;
    case NodeKind::trackPlayNext:
        playNext();
        break;
    case NodeKind::trackAppendToNowPlaying:
        appendToNowPlaying();
        break;
    case NodeKind::trackPin:
        togglePin();
        break;
    case NodeKind::trackRemoveFromPlaylist:
        removeFromPlaylist();
        break;
    case NodeKind::trackDelete:
        deleteFromLibrary();
        break;
    case NodeKind::trackExport:
        exportTracks(node);
        break;
    default:
        tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNode(node); });
        return;
    }
    closeCallOut(*this);
}

// The stack is looked up before the panel is created, so a page outside a stack creates nothing.
// Focus is asked for only after the push, since a component that is not on screen cannot take the
// keyboard.
void TrackActionTree::pushCreatePlaylistPanel()
{
    StackComponent* stack = StackComponent::findForContent(this);
    if (stack == nullptr)
        return;
    auto* panel = new CreatePlaylistPanel(getLibrary(), getListView(), refs);
    TrackActionHeader::setStackContentTitle(panel, TrackActionHeader::getStackContentTitle(this));
    stack->push(panel, true, true, true);
    panel->focusNameEditor();
}

// With X current and A, B, C chosen, the list is turned to C, B, A; inserting each right after X
// gives X C, then X B C, then X A B C. The member itself is reversed, not a copy, so getTrackRefs
// returns the turned order from then on.
void TrackActionTree::playNext()
{
    ITransport* transport = coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
    const auto current = transport != nullptr ? transport->getCurrentTrackRef() : nullptr;
    if (current == nullptr || getLibrary() == nullptr)
        return;
    // Each reference goes right after the current one, so the reversed order leaves them as given.
    std::reverse(refs.begin(), refs.end());
    getLibrary()->insertTracksAfterAskOnDuplicates(this, refs, ReferenceCountedObjectPtr<ITrackRef>(current.get()), false);
}

// The references go to the source that is current at this moment, in their given order; without a
// current source nothing is appended.
void TrackActionTree::appendToNowPlaying()
{
    ITransport* transport = coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
    const auto source = transport != nullptr ? transport->getCurrentTrackSource() : nullptr;
    if (source != nullptr && getLibrary() != nullptr)
        getLibrary()->appendTracksAskOnDuplicates(this, refs, source, false);
}

// Pins unless everything is pinned already: with two of three references pinned, all three are
// sent to be pinned, and only with three of three are they unpinned. A null reference counts as
// not pinned.
void TrackActionTree::togglePin()
{
    const bool allPinned = std::all_of(refs.begin(), refs.end(), [](const auto& ref) { return ref != nullptr && ref->getPinned(); });
    const bool pin = !refs.empty() && !allPinned;
    if (getLibrary() != nullptr)
        getLibrary()->setPin(refs, pin);
}

// Tracks still being written stay in the playlist. The map is keyed by reference, so one that was
// given twice is removed once.
void TrackActionTree::removeFromPlaylist()
{
    std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> finished;
    for (const auto& ref : finishedRefs())
        finished.emplace(ref, std::string());
    if (!finished.empty())
        if (auto view = getListView())
            view->removeEntries(finished);
}

void TrackActionTree::deleteFromLibrary()
{
    const Refs finished = finishedRefs();
    if (!finished.empty())
        if (auto view = getListView())
            view->deleteEntries(finished);
}

// A disabled export entry does nothing here, yet the call-out still closes, because the caller
// does that regardless.
void TrackActionTree::exportTracks(const NodePtr& node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    if (data == nullptr || data->getIsDisabled() || coreView.core == nullptr)
        return;
    coreView.core->showTrackExportDialog(refs, "");
}

void TrackActionTree::appendToTrackSource(NodePtr node)
{
    // The target is the node's own data seen as a track source. The cast accepts null, so a
    // missing node needs no branch of its own.
    const auto data = node != nullptr ? node->getData() : nullptr;
    const ReferenceCountedObjectPtr<OVTrackSource> source = dynamic_cast<OVTrackSource*>(data.get());
    if (getLibrary() != nullptr)
        getLibrary()->appendTracksAskOnDuplicates(this, refs, source, false);
    closeCallOut(*this);
}

// Only the first reference is handed to the dialog, however many were chosen.
void TrackActionTree::showTrimDialog()
{
    ReferenceCountedObjectPtr<TrackRef> first;
    if (!refs.empty())
        first = dynamic_cast<TrackRef*>(refs.front().get());
    if (coreView.core != nullptr)
        coreView.core->showTrimDialog(first);
    closeCallOut(*this);
}

void TrackActionTree::showEditInfosDialog()
{
    // Launched before the call-out closes, because the background colour is looked up through this
    // page.
    ShellScreens::get().launchTrackInfoEditPanel(coreView, getLibrary(), refs,
                                                 OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
    closeCallOut(*this);
}

// Only web addresses go to the opener; anything else counts as no link. The call-out and this page are
// deleted inside the box's modal loop, so nothing of them is touched once it runs.
void TrackActionTree::showShop()
{
    std::string link;
    if (!refs.empty() && refs.front() != nullptr)
        if (const auto track = refs.front()->getITrack())
            link = track->getShopUrl();
    // The result is kept in a local so that it can still be read after the call-out has closed. An
    // empty link skips the opener and leads to the message below.
    const bool opened = !link.empty() && platform::Workspace::openWebAddress(link);
    closeCallOut(*this);
    if (opened)
        return;
    const juce::String title = Resources::JuceTranslate("Track Not Found Apple Music");
    const juce::String message = Resources::JuceTranslate("Track Not Found Apple Music Desc");
    const juce::String button = Resources::JuceTranslate("OK");
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, button);
}

void TrackActionTree::onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode)
{
    // The listeners are told first and without conditions, so they also hear of a preparation that
    // gave no node and of one that ends while another page has the focus.
    tellRows([&](Listener& listener) { listener.onNavigationTreeSelectNodeFinished(node, preparedNode); });
    if (preparedNode == nullptr || !isFocusedStackPage())
        return;
    StackComponent* stack = StackComponent::findForContent(this);
    const int32_t kind = actionKindOf(node);
    // The kind comes from the chosen node, not from the prepared one. Playlists open on a new page
    // with a list view of its own, which leaves this page's list unchanged underneath; other kinds
    // replace the content of this page.
    if (kind == NodeKind::yourPlaylists || kind == NodeKind::addToPlaylist)
    {
        if (getLibrary() == nullptr)
            return;
        auto view = getLibrary()->createIListView(coreView, preparedNode, false);
        auto* page = new TrackActionTree(coreView, refs);
        page->setLibrary(getLibrary());
        page->setListView(view);
        page->refreshEntries();
        TrackActionHeader::setStackContentTitle(page, TrackActionHeader::getStackContentTitle(this));
        stack->push(page, true, true, true);
        return;
    }
    if (auto view = getListView())
        view->setNode(preparedNode);
    stack->stackFocusChanged();
}

} // namespace oc
