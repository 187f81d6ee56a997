#include "oc_juceui/miniplayer/oc_MiniTrackList.h"

#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/miniplayer/oc_MiniTrackListEntry.h"

namespace oc
{

MiniTrackList::MiniTrackList(CoreView& coreView) : juce::ListBox("Mini TrackList", nullptr), view(coreView)
{
    // The model base is built after the list box: it can be handed over only now.
    setModel(this);
    setRowHeight(rowHeight);
}

MiniTrackList::~MiniTrackList()
{
    if (trackViewBound && trackView != nullptr)
        trackView->setListener(nullptr);
    setModel(nullptr);
}

void MiniTrackList::paint(juce::Graphics& g)
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        g.fillAll(theme->getBackgroundColor());
}

int MiniTrackList::getNumRows() { return trackView != nullptr ? trackView->getEntryCount() : 0; }

void MiniTrackList::selectTrackView(ReferenceCountedObjectPtr<ITrackView> newView)
{
    if (trackView != nullptr && trackViewBound)
        trackView->setListener(nullptr);
    trackViewBound = false;
    trackView = std::move(newView);
    if (trackView != nullptr)
    {
        trackView->setListener(this);
        trackViewBound = true;
    }
    updateContent();
    repaint();
}

juce::Component* MiniTrackList::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr)
    {
        delete existing;
        return nullptr;
    }
    auto ref = entry->getITrackRef();
    auto* component = dynamic_cast<MiniTrackListEntry*>(existing);
    if (component != nullptr)
        component->setReference(ref, row);
    else
    {
        delete existing;
        component = new MiniTrackListEntry(*this, ref, row);
    }
    component->fill(*entry);
    return component;
}

void MiniTrackList::listBoxItemDoubleClicked(int row, const juce::MouseEvent&) { rowDoubleClicked(row); }

void MiniTrackList::rowDoubleClicked(int row)
{
    if (row < 0 || row >= getNumRows() || view.core == nullptr)
        return;
    auto* entry = trackView->getEntry(row);
    if (entry == nullptr)
        return;
    if (auto* transport = view.core->getTransport())
        transport->setCurrentTrackRef(entry->getITrackRef(), 0.5f, 0.0f, true, -1, false);
}

void MiniTrackList::onTrackViewRefresh(bool)
{
    if (trackView != nullptr)
        trackView->refreshEntries();
    updateContent();
    repaint();
    if (!showCurrent || getNumRows() == 0 || view.core == nullptr)
        return;
    auto* transport = view.core->getTransport();
    auto current = transport != nullptr ? transport->getCurrentTrackRef() : nullptr;
    if (current != nullptr)
        trackView->showEntry(ReferenceCountedObjectPtr<TrackRef>(dynamic_cast<TrackRef*>(current.get())));
}

void MiniTrackList::onTrackViewUpdateRows(std::vector<int> rows)
{
    updateContent();
    repaint();
    if (!showCurrent || trackView == nullptr)
        return;
    for (const int row : rows)
        if (row >= 0 && row < getNumRows())
            if (auto* entry = trackView->getEntry(row); entry != nullptr && entry->getIsPlaying())
                onTrackViewShowRow(row);
}

void MiniTrackList::onTrackViewShowRow(int row)
{
    if (row < 0 || row >= getNumRows())
        return;
    const int y = (row + 1) * rowHeight - (getHeight() - rowHeight) / 2;
    auto* viewport = getViewport();
    viewport->setViewPosition(viewport->getViewPositionX(), y);
    showCurrent = false;
}

} // namespace oc
