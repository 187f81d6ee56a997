/*
 * Draws one list row and turns its clicks into selections, searches, commands, favorites or
 * playback. update() binds the row to an entry and rebuilds texts, icons and buttons, after which
 * resized() places whatever is visible. A selected node is prepared elsewhere, and the tree's
 * notices tell the row when to show or remove its busy wheel. The same notices open and close a
 * navigation request, of which a row holds at most one. The row keeps a bare pointer to its entry,
 * so the entry must live as long as the row shows it.
 */
#include "oc_juceui/library/oc_NavigationListEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include <cmath>

namespace oc
{

namespace
{

// The legacy lookup kind of the station search, whose row edits its text in place.
constexpr int searchLookupKind = 5;

// Takes ownership of a drawable made by the icon factory, so that it is deleted once a button has
// copied it.
std::unique_ptr<juce::Drawable> own(juce::Drawable* drawable)
{
    return std::unique_ptr<juce::Drawable>(drawable);
}

// A hidden line counts as zero, which lets the remaining lines close up and stay centred.
int lineHeight(const juce::Label& label)
{
    return label.isVisible() ? static_cast<int>(std::ceil(label.getFont().getHeight())) : 0;
}

// Null when the node or its data is missing or the data is not a track source. Callers use that to
// tell playable rows from the others.
ReferenceCountedObjectPtr<OVTrackSource> trackSourceOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    const auto data = node != nullptr ? node->getData() : nullptr;
    return ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(data.get()));
}

} // namespace

NavigationListEntry::NavigationListEntry(NavigationTree& tree, const IOVListView::Entry& shown)
    : juce::Button("Navigation Button"), nameLabel(juce::String(), juce::String()), owner(tree), entry(&shown)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(owner);
    // The row listens to itself, so a click on its body arrives in buttonClicked() with the row as
    // the button, next to the clicks of its child buttons.
    addListener(this);

    theme.prepareLabel(nameLabel, theme.getRegularTextFont(), theme.getPrimaryTextColor());
    nameLabel.addListener(this);
    addAndMakeVisible(nameLabel);
    for (juce::Label* label : { &description1, &description2 })
    {
        theme.prepareLabel(*label, theme.getRegularTextFont(), theme.getSecondaryTextColor());
        addAndMakeVisible(*label);
    }

    addAndMakeVisible(icon);
    // Clicks on the icon fall through to the row.
    icon.setInterceptsMouseClicks(false, false);
    icon.setEdgeIndent(0);

    const auto arrow = own(OVLookAndFeel::getIcons().createForwardArrowIcon(theme.getSecondaryIconNormalFillColour()));
    disclosureButton.setImages(arrow.get());
    disclosureButton.setEdgeIndent(0);
    disclosureButton.setSize(10, 18);
    disclosureButton.addListener(this);
    addAndMakeVisible(disclosureButton);

    for (juce::DrawableButton* button : { &favoriteButton, &playButton })
    {
        addChildComponent(*button);
        button->setEdgeIndent(3);
        // Both buttons stay hidden until update() has read from the entry whether they are wanted.
        button->setVisible(false);
        button->addListener(this);
    }

    typeIcon.setInterceptsMouseClicks(false, false);
    typeIcon.setEdgeIndent(0);
    typeIcon.addListener(this);
    addAndMakeVisible(typeIcon);

    owner.addListener(this);
}

NavigationListEntry::~NavigationListEntry()
{
    // Leaving the tree's listener list comes first, so no notice reaches a row that is being taken
    // apart.
    owner.removeListener(this);
    busyWheel.reset();
    // A row goes whenever the list is rebuilt or scrolled; its open request must not stay open.
    finishRequest();
}

juce::String NavigationListEntry::greyIconName(const std::string& iconPath)
{
    const juce::String fileName = juce::String(iconPath).fromLastOccurrenceOf("/", false, false);
    const juce::String extension =
        fileName.containsChar('.') ? fileName.fromLastOccurrenceOf(".", true, false) : juce::String();
    juce::String base = fileName.dropLastCharacters(extension.length());
    if (base.endsWithIgnoreCase("@2x"))
        base = base.dropLastCharacters(3) + "-Grey@2x";
    else
        base += "-Grey";
    return base + extension;
}

// Gives -1 for an entry without node or data, so callers need no null checks of their own.
int32_t NavigationListEntry::getKind() const
{
    const auto node = entry->getIOVNode();
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? data->getKind() : -1;
}

void NavigationListEntry::update(const IOVListView::Entry& shown)
{
    // The pointer is replaced first, because getKind(), the visibility getters and resized() all
    // read the entry through it.
    entry = &shown;
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(owner);
    const int32_t kind = getKind();
    juce::String text(shown.getName());
    if (kind == NodeKind::groupHeader)
    {
        nameLabel.setColour(juce::Label::textColourId, theme.getSecondaryHeaderColour());
        nameLabel.setFont(theme.getSecondaryHeaderFont());
        if (theme.getCapitalizeSecondaryHeaders())
            text = text.toUpperCase();
    }
    else
    {
        // Colour and font are set back here as well, since the same row may have shown a group
        // header before.
        nameLabel.setColour(juce::Label::textColourId, theme.getPrimaryTextColor());
        nameLabel.setFont(theme.getRegularTextFont());
    }
    nameLabel.setText(text, juce::dontSendNotification);

    // Empty descriptions are hidden, not just blank, because the line heights depend on
    // visibility.
    description1.setText(juce::String(shown.getDescription1()), juce::dontSendNotification);
    description1.setVisible(description1.getText().isNotEmpty());
    description2.setText(juce::String(shown.getDescription2()), juce::dontSendNotification);
    description2.setVisible(description2.getText().isNotEmpty());

    const bool showIcon = getShowIcons() && shown.getShowIcon() && !shown.getIcon().empty();
    icon.setVisible(showIcon);
    if (showIcon)
    {
        const auto drawable = theme.createIcon(greyIconName(shown.getIcon()));
        icon.setImages(drawable.get());
    }

    typeIcon.setVisible(shown.getShowTypeIcon());
    if (shown.getShowTypeIcon())
    {
        const OVIcons& icons = OVLookAndFeel::getIcons();
        const juce::Colour colour = theme.getSecondaryIconNormalFillColour();
        const std::string type = shown.getTypeIcon();
        std::unique_ptr<juce::Drawable> drawable;
        // The type is recognised by its file name, and any other name gets the station icon.
        if (type == "personalradio.svg")
            drawable = own(icons.createPersonalRadioOutlinedIcon(colour));
        else if (type == "playlist.svg")
            drawable = own(icons.createPlaylistIcon(colour));
        else
            drawable = own(icons.createStationIcon(colour, colour));
        typeIcon.setImages(drawable.get());
    }

    favoriteButton.setVisible(getShowFavoriteButton());
    if (favoriteButton.isVisible())
    {
        const bool favorite = shown.getIsFavorite();
        favoriteButton.setTooltip(Resources::JuceTranslate(favorite ? "Favorite" : "No Favorite"));
        const OVIcons& icons = OVLookAndFeel::getIcons();
        const auto normal = own(icons.createFavoriteShape(favorite, theme.getSecondaryIconNormalFillColour()));
        const auto over = own(icons.createFavoriteShape(favorite, theme.getSecondaryIconOverFillColour()));
        const auto down = own(icons.createFavoriteShape(favorite, theme.getSecondaryIconDownFillColour()));
        favoriteButton.setImages(normal.get(), over.get(), down.get());
    }

    // An update may arrive while the row is busy, so the wheel keeps the play and disclosure
    // buttons hidden.
    playButton.setVisible(getShowPlayButton() && busyWheel == nullptr);
    if (playButton.isVisible())
    {
        ITransport* transport =
            owner.getCoreView().core != nullptr ? owner.getCoreView().core->getTransport() : nullptr;
        // Without a transport the current source is null and the row shows the play icon.
        updatePlayUI(transport != nullptr ? transport->getCurrentTrackSource() : nullptr);
    }
    disclosureButton.setVisible(getShowDisclosureButton() && busyWheel == nullptr);
    resized();
}

// Called from update() and whenever a track source is activated, so the icon follows playback
// without a full rebuild of the row.
void NavigationListEntry::updatePlayUI(ReferenceCountedObjectPtr<OVTrackSource> current)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(owner);
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Colour none = juce::Colours::transparentBlack;
    // The order is normal, mouse over and pressed, as setImages() expects its images.
    const juce::Colour colours[] = { theme.getSecondaryTextColor(), theme.getTitlebarButtonNormalFillColour(),
                                     theme.getTitlebarButtonMouseOverFillColour() };
    const auto source = trackSourceOf(getNode());
    // The null test matters: with nothing playing, a row without a source would otherwise equal
    // the null current source and count as playing.
    const bool playing = source != nullptr && source == current;
    std::unique_ptr<juce::Drawable> images[3];
    for (int i = 0; i < 3; ++i)
        images[i] = own(playing ? icons.createStopIcon(none, colours[i]) : icons.createPlayIcon(colours[i], none));
    playButton.setImages(images[0].get(), images[1].get(), images[2].get());
    playButton.setTooltip(Resources::JuceTranslate(playing ? "Stop" : "Play"));
}

void NavigationListEntry::showProgressWheel(bool show)
{
    // A second call while the wheel is up keeps the running one.
    if (show && busyWheel == nullptr)
    {
        busyWheel = std::make_unique<ProgressWheel>();
        addAndMakeVisible(*busyWheel);
        busyWheel->setBounds(getWidth() - 40, (getHeight() - 24) / 2, 24, 24);
    }
    else if (!show)
    {
        busyWheel.reset();
    }
    // The wheel takes the place of both buttons. They return as soon as it is gone, if the entry
    // still wants them.
    playButton.setVisible(getShowPlayButton() && busyWheel == nullptr);
    disclosureButton.setVisible(getShowDisclosureButton() && busyWheel == nullptr);
    resized();
}

bool NavigationListEntry::getShowIcons()
{
    return entry->getShowIcon();
}

// Subclasses can overrule the entry here. The station picker's row returns false and so has no
// play button whatever the entry says.
bool NavigationListEntry::getShowPlayButton()
{
    return entry->getShowPlayButton();
}

bool NavigationListEntry::getShowDisclosureButton()
{
    return entry->getShowDisclosureButton();
}

bool NavigationListEntry::getShowFavoriteButton()
{
    return entry->getShowFavoriteButton();
}

void NavigationListEntry::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int y = (height - 18) / 2;

    // An indented row starts at 40 instead of 20, and a visible icon moves the text another 26
    // pixels to the right.
    const int x0 = entry->getIndent() ? 40 : 20;
    int textLeft = x0;
    if (icon.isVisible())
    {
        icon.setBounds(x0, y, 18, 18);
        textLeft = x0 + 26;
    }

    // Controls are placed from the right edge inwards, each moving right by the room it takes. At
    // a width of 300 the arrow covers 270 to 280, the play button 246 to 270 and the favorite
    // button 214 to 242, so the text ends at 214. Without the favorite button it would end at 242.
    int right = width - 20;
    if (busyWheel != nullptr)
    {
        right = width - 38;
        busyWheel->setBounds(width - 38, y, 18, 18);
    }
    if (disclosureButton.isVisible())
    {
        right -= 10;
        disclosureButton.setBounds(right, y, 10, 18);
    }
    if (playButton.isVisible())
    {
        right -= 24;
        playButton.setBounds(right, y + 3, 24, 24);
    }
    int textRight = right - 4;
    if (favoriteButton.isVisible())
    {
        right -= 32;
        favoriteButton.setBounds(right, y, 28, 28);
        textRight = right;
    }
    layOutLines(textLeft, textRight);
}

// Centres the visible lines as one block. In a row 60 high, lines of 17, 15 and 15 make 47, so the
// name starts at 6, the first description at 23 and the second at 38.
void NavigationListEntry::layOutLines(int textLeft, int textRight)
{
    const int nameHeight = static_cast<int>(std::ceil(nameLabel.getFont().getHeight()));
    const int firstHeight = lineHeight(description1);
    const int secondHeight = lineHeight(description2);
    // Text taller than the row starts at the top edge, so the name stays visible and the last line
    // is the one cut off.
    int top = std::max(0, getHeight() - (nameHeight + firstHeight + secondHeight)) / 2;

    nameLabel.setBounds(textLeft, top, textRight - textLeft, nameHeight);
    top += nameHeight;
    const int firstTop = top;
    const int secondTop = top + firstHeight;

    int firstLeft = textLeft;
    int secondLeft = textLeft;
    if (typeIcon.isVisible())
    {
        // The type icon opens the second line when there is one, else the first.
        const bool onSecond = description2.getText().isNotEmpty();
        const int lineTop = onSecond ? secondTop : firstTop;
        // The icon is 6 pixels smaller than its line and sits 3 below the line's top. A line of 15
        // gives a side of 9, and its text moves 13 to the right. A hidden line gives a side of 0.
        const int side = std::max(0, (onSecond ? secondHeight : firstHeight) - 6);
        typeIcon.setBounds(textLeft, lineTop + 3, side, side);
        (onSecond ? secondLeft : firstLeft) = textLeft + side + 4;
    }
    description1.setBounds(firstLeft, firstTop, textRight - firstLeft, firstHeight);
    description2.setBounds(secondLeft, secondTop, textRight - secondLeft, secondHeight);
}

void NavigationListEntry::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Separators and group headers cannot be clicked, so they get no background that reacts to the
    // mouse.
    const int32_t kind = getKind();
    if (kind == NodeKind::separator || kind == NodeKind::groupHeader)
        return;
    juce::Rectangle<int> area(10, 0, getWidth() - 20, getHeight());
    OVLookAndFeelBase::of(owner).drawNavigationEntryBackground(g, area, isMouseOver && !entry->getIsDisabled(),
                                                               isButtonDown, false);
}

void NavigationListEntry::buttonClicked(juce::Button* button)
{
    // A disabled entry blocks the small buttons along with the row itself.
    if (entry->getIsDisabled())
        return;
    if (button == this || button == &disclosureButton)
        clickRow();
    else if (button == &favoriteButton)
    {
        if (auto view = owner.getListView())
        {
            const auto node = getNode();
            // The icon is not switched here. It is redrawn by update(), for instance when the tree
            // reports the entry as changed.
            view->toggleFavorite(node != nullptr ? node->getData() : nullptr);
        }
    }
    else if (button == &playButton)
        play();
}

// Sorts a click by node kind: headings do nothing, the three creation rows run an application
// command, the station search edits its own text, and the rest are handed to the list view.
void NavigationListEntry::clickRow()
{
    const int32_t kind = getKind();
    switch (kind)
    {
    case NodeKind::separator:
    case NodeKind::groupHeader:
        return;
    case NodeKind::newRadioStation:
        invokeCommand(newRadioStationCommand);
        return;
    case NodeKind::newPersonalRadio:
        invokeCommand(newPersonalRadioCommand);
        return;
    case NodeKind::newPlaylist:
        invokeCommand(newPlaylistCommand);
        return;
    default:
        break;
    }
    // A lookup without an icon is opened like any other node, even if it is of the search kind.
    if (kind == NodeKind::serverLookup && !entry->getIcon().empty())
    {
        const auto node = getNode();
        const auto data = node != nullptr ? node->getData() : nullptr;
        const auto* lookup = dynamic_cast<const ServerLookup*>(data.get());
        if (lookup != nullptr && lookup->getLookupKind() == searchLookupKind)
        {
            searchInline();
            return;
        }
    }
    // The wheel is not shown here. It appears when the tree announces the selection to its rows.
    if (auto view = owner.getListView())
        view->selectNode(getNode());
}

void NavigationListEntry::searchInline()
{
    const juce::String text = nameLabel.getText();
    // A label that differs from the entry's name still holds a search typed earlier. Clicking the
    // row then runs that search again, and a label showing the plain name opens the editor
    // instead.
    if (text.isNotEmpty() && text != juce::String(entry->getName()))
    {
        runSearch(text);
        // With the name restored, the next click starts a fresh edit. No notification is sent, as
        // it would reach labelTextChanged() and search for the name itself.
        nameLabel.setText(juce::String(entry->getName()), juce::dontSendNotification);
    }
    else
    {
        // Editing starts on a single click; losing the focus discards the edit.
        nameLabel.setEditable(true, false, true);
        nameLabel.hideTextIfEditing(true);
        nameLabel.showEditor();
    }
    resized();
}

void NavigationListEntry::labelTextChanged(juce::Label* label)
{
    // The label reports here when an edit is committed. The texts set by update() are sent without
    // notification and do not arrive.
    if (label != &nameLabel || getKind() != NodeKind::serverLookup)
        return;
    const juce::String text = nameLabel.getText();
    // An empty edit starts no search.
    if (text.isNotEmpty())
        runSearch(text);
    resized();
}

void NavigationListEntry::runSearch(const juce::String& text)
{
    const auto node = getNode();
    const auto data = node != nullptr ? node->getData() : nullptr;
    auto* lookup = dynamic_cast<ServerLookup*>(data.get());
    if (lookup == nullptr)
        return;
    // The filter is written into the node's own data, so it must be set before the node is
    // selected.
    lookup->setFilterText(text.toStdString());
    if (auto view = owner.getListView())
        view->selectNode(node);
}

void NavigationListEntry::invokeCommand(int command)
{
    // The command runs at once, within the click, because the second argument turns off
    // asynchronous delivery. Without a command manager the click has no effect.
    if (auto* manager = owner.getCoreView().commandManager)
        manager->invokeDirectly(command, false);
}

void NavigationListEntry::mouseDoubleClick(const juce::MouseEvent&)
{
    // Rows that carry no track source ignore the double click, since play() leaves early for them.
    play();
}

void NavigationListEntry::play()
{
    const auto source = trackSourceOf(getNode());
    IOVCore* core = owner.getCoreView().core.get();
    ITransport* transport = core != nullptr ? core->getTransport() : nullptr;
    if (source == nullptr || transport == nullptr)
        return;
    // While the current source plays, a click changes nothing.
    if (source != transport->getCurrentTrackSource() || transport->getIsStopped())
        transport->setCurrentTrackSource(source, nullptr, -1, true);
}

bool NavigationListEntry::isOwnNode(const NodePtr& node) const
{
    // Nodes are compared by identity. The null test keeps an entry without a node from claiming a
    // notice that has none either.
    return node != nullptr && node.get() == entry->getIOVNode().get();
}

void NavigationListEntry::startRequest()
{
    // Selecting the same node twice must not count twice, as only one finish will follow.
    if (requestOpen)
        return;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // The flag is set only when a navigation object was there to be told, so that every finish
        // matches a start.
        requestOpen = true;
        navigation->requestStarted();
    }
}

// May be called from several endings of one request, including the destructor. Only the first call
// after a start is passed on.
void NavigationListEntry::finishRequest()
{
    if (!requestOpen)
        return;
    // Cleared before the call, so that a call coming back into this row finds nothing left to
    // finish.
    requestOpen = false;
    IOVCore* core = owner.getCoreView().core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

// Every listening row gets this notice. The chosen one becomes busy, and a row still waiting for
// an earlier choice gives up its wheel and request.
void NavigationListEntry::onNavigationTreeSelectNode(NodePtr node)
{
    const bool own = isOwnNode(node);
    showProgressWheel(own);
    if (own)
        startRequest();
    else
        finishRequest();
}

void NavigationListEntry::onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr)
{
    // Whether anything was prepared does not matter here: the wheel also goes when the preparation
    // came to nothing.
    if (!isOwnNode(node))
        return;
    showProgressWheel(false);
    finishRequest();
}

void NavigationListEntry::onNavigationTreePrepareInterrupted(NodePtr node)
{
    // An interruption concerns one node, so rows waiting for another keep their wheel.
    if (!isOwnNode(node))
        return;
    showProgressWheel(false);
    finishRequest();
}

void NavigationListEntry::onNavigationTreeTrackSourceActivated(NodePtr node,
                                                               ReferenceCountedObjectPtr<OVTrackSource> source)
{
    // A node that starts playing instead of opening a list ends its request here.
    if (isOwnNode(node))
    {
        showProgressWheel(false);
        finishRequest();
    }
    // Runs for the other rows too, so the one that played before gets its play icon back.
    updatePlayUI(source);
}

void NavigationListEntry::onNavigationTreeNodeChanged(const IOVListView::Entry& changed)
{
    // The address decides, not the content: the row redraws only for the very entry object it is
    // showing.
    if (&changed == entry)
        update(changed);
}

} // namespace oc
