/*
 * Base behaviour for the rows of playable sources in a browse result. A derived row fills itself
 * in update(), using the prepare, logo and layout helpers, and passes its clicks to
 * handleCommonClick() before handling its own buttons. Starting playback or a foreground recording
 * opens a request on the row, which finishActivation() closes when the activation for the row's
 * node arrives. The source is not stored but looked up from the entry each time, so actions that
 * open a menu take it into a local first.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceDetailsEntry.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include <cmath>

namespace oc
{

// The literal has to stay equal to heightWithoutLogo in the tree item template.
int browseSourceRowHeight(int heightWithLogo)
{
    return Options::DontShowLogoInListViews() ? 126 : heightWithLogo;
}

namespace
{

// Needs a panel whose view has a core, as the pointer is dereferenced while the logo member is
// being constructed. transportOf(), in contrast, accepts a view without one.
IOVCore& browseRowCoreOf(BrowseDetailsPanel& owner)
{
    return *owner.getCoreView().core;
}

} // namespace

BrowseSourceDetailsEntry::BrowseSourceDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index)
    : BrowseDetailsEntry(owner, entry, index),
      logo("Logo Image", false, browseRowCoreOf(owner).getUICallQueue(), browseRowCoreOf(owner).getHttpRequestThreadPool())
{
    // Read once: the screen rebuilds its result view when the setting changes.
    logoShown = !Options::DontShowLogoInListViews();
    addChildComponent(logo);
    logo.setVisible(logoShown);
}

BrowseSourceDetailsEntry::~BrowseSourceDetailsEntry() = default;

void BrowseSourceDetailsEntry::prepareName()
{
    BrowseSourceActions::styleName(OVLookAndFeelBase::of(*this), name);
    // Removing first keeps the row registered once, however often a derived row prepares its name
    // again.
    name.removeListener(this);
    name.addListener(this);
    addAndMakeVisible(name);
}

void BrowseSourceDetailsEntry::prepareStrip(std::initializer_list<DrawableTextButton*> buttons)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    for (DrawableTextButton* button : buttons)
    {
        BrowseSourceActions::styleStripButton(lf, *button);
        button->removeListener(this);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
}

void BrowseSourceDetailsEntry::updateLogo(const std::string& url, const File& path,
                                          std::function<juce::Drawable*()> placeholderMaker)
{
    BrowseSourceActions::showLogo(logo, url, path, std::move(placeholderMaker), shownLogoUrl);
}

// Without a transport or source the button gets its not-playing look.
void BrowseSourceDetailsEntry::updatePlayUI()
{
    const bool playing = BrowseSourceActions::isPlaying(BrowseSourceActions::transportOf(getOwner().getCoreView()), getSource());
    OVLookAndFeelBase::of(*this).preparePlayButton(play, playing);
}

// Call this before stripTop(), which reads the bounds set here.
int BrowseSourceDetailsEntry::layOutLogo()
{
    if (!logo.isVisible())
        return margin;
    logo.setBounds(margin, 0, 240, 135);
    return margin + 240 + 16;
}

int BrowseSourceDetailsEntry::nameHeight() const
{
    // Rounded up, so a font height of 21.3 gives 22 and the text is not cut. The font has to be
    // set by prepareName() first.
    return static_cast<int>(std::ceil(name.getFont().getHeight()));
}

int BrowseSourceDetailsEntry::stripTop(int textBottom) const
{
    // With the logo this is 135 + 20 = 155, however long the text is; without it, texts ending at
    // 70 put the strip at 82.
    return logo.isVisible() ? logo.getBottom() + gap : textBottom + 12;
}

void BrowseSourceDetailsEntry::paint(juce::Graphics& g)
{
    BrowseSourceActions::paintRowLine(g, OVLookAndFeelBase::of(*this), getWidth(), getHeight(),
                                      !Options::DontShowLogoInListViews());
}

void BrowseSourceDetailsEntry::onNavigationTreeNodeChanged(const IOVListView::Entry& changed)
{
    // Compared by address: a notice for another Entry object is ignored, even if it has the same
    // node.
    if (&changed == &getEntry())
        update(changed);
}

void BrowseSourceDetailsEntry::lookAndFeelChanged()
{
    // Resetting to the initial marker makes showLogo() see a changed address, so that a row
    // without a picture gets its placeholder redrawn in the new colours. With the old value an
    // empty address would count as unchanged.
    shownLogoUrl = "#";
    update(getEntry());
}

// True means that the button was one of the common ones, not that something happened: a missing
// list view, transport, source or library also ends in true, so the derived row does not try the
// click again.
bool BrowseSourceDetailsEntry::handleCommonClick(juce::Button* button)
{
    CoreView& view = getOwner().getCoreView();
    const SourcePtr source = getSource();
    if (button == &name)
    {
        if (auto listView = getOwner().getListView())
            listView->selectNode(getEntry().getIOVNode());
        return true;
    }
    if (button == &play)
    {
        ITransport* transport = BrowseSourceActions::transportOf(view);
        if (transport == nullptr || source == nullptr)
            return true;
        if (BrowseSourceActions::isPlaying(transport, source))
            transport->stop();
        else
        {
            // Opened before the transport is called, so that a request already exists when the
            // activation reaches finishActivation(). Stopping opens none.
            startRequest();
            transport->setCurrentTrackSource(getEntry().getIOVNode(), source, nullptr, -1, true);
        }
        return true;
    }
    if (button == &favorite)
    {
        if (auto library = getOwner().getLibrary(); library != nullptr && source != nullptr)
            library->toggleFavorite(source);
        return true;
    }
    return false;
}

void BrowseSourceDetailsEntry::showRecordMenu(juce::Button& anchor)
{
    // The entry may go with the list during the menu: nothing is read from it afterwards.
    const SourcePtr source = getSource();
    const auto node = getEntry().getIOVNode();
    const juce::PopupMenu menu =
        BrowseSourceActions::createRecordMenu(BrowseSourceActions::transportOf(getOwner().getCoreView()), source);
    // Sources that are neither station nor personal radio have an empty menu, and nothing is shown
    // for them.
    if (menu.getNumItems() == 0)
        return;
    const int item = showMenu(menu, anchor);
    // A non-zero item also means that the row still exists, which the member call needs.
    if (item != 0)
        performRecordItem(source, node, item);
}

// Foreground items go straight to the transport as an activation with a request on the row;
// background and stop items go through the track-source handler without one. Item 2 of a personal
// radio, a background split, takes the second way.
void BrowseSourceDetailsEntry::performRecordItem(const SourcePtr& source, const ReferenceCountedObjectPtr<IOVNode>& node,
                                                 int item)
{
    CoreView& view = getOwner().getCoreView();
    ITransport* transport = BrowseSourceActions::transportOf(view);
    // Null sources and unknown items both end as 0, so the source can be dereferenced after the
    // check below.
    const int pageItem = source != nullptr ? BrowseSourceActions::pageRecordItem(*source, item) : 0;
    if (transport == nullptr || pageItem == 0)
        return;
    if (BrowseSourceActions::startsInForeground(*source, item))
    {
        startRequest();
        transport->setCurrentTrackSource(node, source, nullptr, -1, true, false, false,
                                         pageItem == TrackSourceActionHandler::recordAndSplit);
        return;
    }
    TrackSourceActionHandler(view, source).performRecordItem(pageItem);
}

int BrowseSourceDetailsEntry::showMenu(const juce::PopupMenu& menu, juce::Button& anchor)
{
    // The pointer is a local and turns null if the row is deleted during the menu, so the test
    // after it does not read the row itself.
    const juce::Component::SafePointer<juce::Component> alive(this);
    const int item = BrowseSourceActions::showMenuAt(menu, anchor);
    return alive != nullptr ? item : 0;
}

void BrowseSourceDetailsEntry::rename(juce::Button& anchor)
{
    const SourcePtr source = getSource();
    if (source == nullptr)
        return;
    grabKeyboardFocus();
    // The handler holds its own reference to the source and goes on only while the button exists.
    TrackSourceActionHandler(getOwner().getCoreView(), source)
        .performMoreItem(TrackSourceActionHandler::renameSource, OVLookAndFeelBase::of(*this), &anchor, nullptr);
}

// Works like rename() with another item, but leaves the keyboard focus where it is.
void BrowseSourceDetailsEntry::confirmDelete(juce::Button& anchor)
{
    const SourcePtr source = getSource();
    if (source == nullptr)
        return;
    TrackSourceActionHandler(getOwner().getCoreView(), source)
        .performMoreItem(TrackSourceActionHandler::deleteSource, OVLookAndFeelBase::of(*this), &anchor, nullptr);
}

// An activation for another node leaves this row's request open.
void BrowseSourceDetailsEntry::finishActivation(const NodePtr& node)
{
    // Only a request of this row: one it started in a row deleted since was finished by that row.
    if (isOwnNode(node))
        finishRequest();
}

} // namespace oc
