/*
 * Stateless helpers that turn a list entry into a track source, ask the transport about it, and
 * build the menu and the looks of its row. A record click passes through several of them:
 * createRecordMenu() offers the items, showMenuAt() returns the chosen number, and
 * pageRecordItem() translates that number into the track-source page's numbering, on which
 * startsInForeground() also relies. What has to be remembered between calls, such as the address
 * of the logo shown, is kept by the caller and passed in.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceActions.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourceActionHandler.h"

#include <memory>

namespace oc
{

namespace
{

juce::String browseSourceText(const char* key)
{
    return Resources::JuceTranslate(key);
}

// The colours are copied when the maker is created, so it does not touch the look and feel later,
// but it also keeps the old colours after a theme change until a new maker is asked for. Each call
// makes a new drawable that the caller has to own.
std::function<juce::Drawable*()> browseSourcePlaceholder(OVLookAndFeelBase& lookAndFeel, OVIcons::IconFunction icon)
{
    const juce::Colour fill = lookAndFeel.getPlaceholderBackgroundColor();
    const juce::Colour stroke = lookAndFeel.getPlaceholderStrokeColor();
    return [icon, fill, stroke]() -> juce::Drawable*
    {
        const OVIcons icons;
        return (icons.*icon)(fill, stroke);
    };
}

} // namespace

BrowseSourceActions::SourcePtr BrowseSourceActions::sourceOf(const IOVListView::Entry& entry)
{
    const auto node = entry.getIOVNode();
    // Data of another type gives a null source through the cast. The SourcePtr is built in the
    // same expression as getData(), before a temporary returned by it could go.
    return SourcePtr(node != nullptr ? dynamic_cast<OVTrackSource*>(node->getData().get()) : nullptr);
}

ITransport* BrowseSourceActions::transportOf(CoreView& coreView)
{
    return coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
}

bool BrowseSourceActions::isCurrent(ITransport* transport, const SourcePtr& source)
{
    if (transport == nullptr || source == nullptr)
        return false;
    const auto current = transport->getCurrentTrackSource();
    // Compared with the sources' own equality, not by pointer, so a second object for the same
    // source can count as current.
    return current != nullptr && *current == *source;
}

bool BrowseSourceActions::isPlaying(ITransport* transport, const SourcePtr& source)
{
    // isCurrent() has to come first: it rejects a null transport before the call on it.
    return isCurrent(transport, source) && !transport->getIsStopped();
}

juce::PopupMenu BrowseSourceActions::createRecordMenu(ITransport* transport, const SourcePtr& source)
{
    juce::PopupMenu menu;
    if (transport == nullptr || source == nullptr)
        return menu;
    bool recording = false, paused = false, background = false, split = false;
    if (source->isRadioStation())
    {
        transport->getRecordingFlags(source, recording, paused, background, split);
        // An item is disabled while its own mode is running. When splitting in the foreground,
        // "Record and split" is off and both continuous items, the background split and Stop are
        // on; once that recording is in the background, the background split goes off too.
        menu.addItem(stationRecordAndSplit, browseSourceText("Record and split"), !recording || !split);
        menu.addItem(stationRecordContinuously, browseSourceText("Record continuously"), !recording || split);
        menu.addSeparator();
        menu.addItem(stationRecordAndSplitInBackground, browseSourceText("Record & split in background"),
                     !recording || !split || !background);
        menu.addItem(stationRecordContinuouslyInBackground, browseSourceText("Record continuously in background"),
                     !recording || split || !background);
        menu.addSeparator();
        menu.addItem(stationStopRecording, browseSourceText("Stop recording"), recording);
    }
    else if (source->isPersonalRadio())
    {
        transport->getRecordingFlags(source, recording, paused, background, split);
        menu.addItem(personalRadioRecordAndSplit, browseSourceText("Record and split"), !recording || !split);
        menu.addItem(personalRadioRecordAndSplitInBackground, browseSourceText("Record & split in background"),
                     !recording || !split || !background);
        menu.addSeparator();
        menu.addItem(personalRadioStopRecording, browseSourceText("Stop recording"), recording);
    }
    return menu;
}

// The two menus number their items differently: 3 is a background split for a station but Stop for
// a personal radio. The source's type must therefore be the one the menu was built for.
int BrowseSourceActions::pageRecordItem(const OVTrackSource& source, int item)
{
    using Page = TrackSourceActionHandler;
    if (source.isRadioStation())
        return item >= stationRecordAndSplit && item <= stationStopRecording ? item : 0;
    if (!source.isPersonalRadio())
        return 0;
    switch (item)
    {
    case personalRadioRecordAndSplit:
        return Page::recordAndSplit;
    case personalRadioRecordAndSplitInBackground:
        return Page::recordAndSplitInBackground;
    case personalRadioStopRecording:
        return Page::stopRecording;
    default:
        return 0;
    }
}

bool BrowseSourceActions::startsInForeground(const OVTrackSource& source, int item)
{
    const int pageItem = pageRecordItem(source, item);
    // Compared after translation, since the raw number is ambiguous: item 2 of a personal radio is
    // a background split and gives false.
    return pageItem == TrackSourceActionHandler::recordAndSplit || pageItem == TrackSourceActionHandler::recordContinuously;
}

int BrowseSourceActions::showMenuAt(juce::PopupMenu menu, juce::Component& target)
{
    // showMenu() runs a nested message loop, so the target and the caller's component may be
    // deleted before it returns. Callers have to check for that before they touch their own
    // members.
    return menu.showMenu(juce::PopupMenu::Options().withTargetComponent(&target));
}

void BrowseSourceActions::styleName(OVLookAndFeelBase& lookAndFeel, LabelButton& name)
{
    name.setFont(lookAndFeel.getTertiaryHeaderFont());
    name.setColour(LabelButton::textColourId, lookAndFeel.getTertiaryHeaderColour());
    // A long name is cut off rather than squeezed horizontally.
    name.setMinimumHorizontalScale(1.0f);
    // Without a border the text starts exactly at the left edge of the bounds, in line with the
    // row's other texts.
    name.setBorderSize(juce::BorderSize<int>(0));
    name.setClickable(true);
    name.setWantsKeyboardFocus(false);
    name.setMouseClickGrabsKeyboardFocus(false);
}

void BrowseSourceActions::styleStripButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& button)
{
    lookAndFeel.prepareSecondaryTextButton(button, lookAndFeel.getRegularSmallTextFont());
    button.label.setJustificationType(juce::Justification::centred);
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
}

// One drawable fills all eight image slots, so the icon looks the same in every button state.
void BrowseSourceActions::setAllImages(DrawableTextButton& button, const juce::Drawable* image)
{
    button.icon.setImages(image, image, image, image, image, image, image, image);
}

void BrowseSourceActions::drawRecordButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& record, bool recording,
                                           bool split)
{
    const juce::Colour secondary = lookAndFeel.getSecondaryButtonTextColour();
    // In the order normal, over, down, disabled, which setImages() below expects. When not
    // recording, all four are the same secondary colour.
    const juce::Colour colours[4] = {
        recording ? lookAndFeel.getRecordingNormalFillColour() : secondary,
        recording ? lookAndFeel.getRecordingOverFillColour() : secondary,
        recording ? lookAndFeel.getRecordingDownFillColour() : secondary,
        recording ? lookAndFeel.getRecordingDisabledFillColour() : secondary,
    };
    const OVIcons::IconFunction icon =
        split ? &OVIcons::createRecordAndSplitLightIcon : &OVIcons::createRecordContinuouslyLightIcon;
    const OVIcons icons;
    // The drawables are owned here and are deleted when the function returns.
    std::unique_ptr<juce::Drawable> images[4];
    for (int i = 0; i < 4; ++i)
        images[i].reset((icons.*icon)(colours[i], juce::Colours::transparentBlack));
    record.icon.setImages(images[0].get(), images[1].get(), images[2].get(), images[3].get());
    // The label has one colour for all states and takes the normal one.
    record.label.setColour(juce::Label::textColourId, colours[0]);
}

// There is no gap between buttons: from x 276, widths of 80 and 60 put them at 276 and 356.
// Visibility is not checked, so a hidden button in the list still takes up its width.
void BrowseSourceActions::layOutStrip(int x, int y, std::initializer_list<DrawableTextButton*> buttons)
{
    for (DrawableTextButton* button : buttons)
    {
        button->sizeToFitContent();
        button->setTopLeftPosition(x, y);
        x += button->getWidth();
    }
}

void BrowseSourceActions::paintRowLine(juce::Graphics& g, OVLookAndFeelBase& lookAndFeel, int width, int height,
                                       bool logoShown)
{
    g.setColour(lookAndFeel.getSeparatorColour());
    g.fillRect(20, height - (logoShown ? 40 : 20), std::max(0, width - 40), 1);
}

// shownUrl belongs to the caller and holds the address of the last call. A non-empty address is
// handed to the logo every time, while the placeholder for an empty one is drawn just when the
// address changed. A caller that starts with a value no address has, such as "#", therefore gets
// its placeholder on the first call.
void BrowseSourceActions::showLogo(HttpImageComponent& logo, const std::string& url, const File& path,
                                   std::function<juce::Drawable*()> placeholderMaker, std::string& shownUrl)
{
    const bool changed = url != shownUrl;
    shownUrl = url;
    if (!url.empty())
        logo.setImageWithUrl(url, path, std::move(placeholderMaker), false);
    else if (changed && placeholderMaker != nullptr)
        logo.updateImage(juce::Image(), std::shared_ptr<juce::Drawable>(placeholderMaker()));
}

// The three makers differ just in the icon; take a new one after a theme change.
std::function<juce::Drawable*()> BrowseSourceActions::stationPlaceholder(OVLookAndFeelBase& lookAndFeel)
{
    return browseSourcePlaceholder(lookAndFeel, &OVIcons::createStationPlaceholder);
}

std::function<juce::Drawable*()> BrowseSourceActions::stationListPlaceholder(OVLookAndFeelBase& lookAndFeel)
{
    return browseSourcePlaceholder(lookAndFeel, &OVIcons::createStationListPlaceholder);
}

std::function<juce::Drawable*()> BrowseSourceActions::playlistPlaceholder(OVLookAndFeelBase& lookAndFeel)
{
    return browseSourcePlaceholder(lookAndFeel, &OVIcons::createPlaylistPlaceholder);
}

} // namespace oc
