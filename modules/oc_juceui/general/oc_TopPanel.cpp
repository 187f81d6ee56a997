/*
 * Builds the bar's entries from the navigation model's menu and keeps them in step with
 * navigation, streaming and the sleep timer. refreshMenu throws the old entries away, makes one
 * component per usable menu item and lays the bar out. An item's index travels as the component
 * ID, and buttonClicked turns it back into the model item to navigate to. The items vector owns
 * the entries, while the strips and the three button fields work with plain pointers that
 * clearMenu drops together. aboutToOpen registers for notifications but fills no menu itself;
 * aboutToClose ends them.
 */
#include "oc_juceui/general/oc_TopPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStripItems.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{
constexpr const char* streamingStateButtonName = "StreamingStateButton";
constexpr int rightStripMargin = 17;
constexpr int compactHeight = 64;
constexpr int twoRowHeight = 108;
constexpr int twoRowWidthLimit = 1100;

} // namespace

TopPanel::TopPanel(CoreView& coreView) : coreView(coreView)
{
    OC_ASSERT_MESSAGE_THREAD();
    setOpaque(true);
    // Clicks on the bare bar pass through it, while its child components still receive theirs.
    setInterceptsMouseClicks(false, true);
    // This first button is owned by items but added to no strip. It gives stream state updates a
    // target until the first refreshMenu replaces it.
    auto initial = std::make_unique<StreamingStateButton>(streamingStateButtonName);
    initial->setName(streamingStateButtonName);
    streamingStateButton = initial.get();
    items.push_back(std::move(initial));
    // The target is set before the commands are registered; registering makes JUCE call
    // getAllCommands and getCommandInfo on this object.
    coreView.topPanelCommandTarget = this;
    if (coreView.commandManager != nullptr)
        coreView.commandManager->registerAllCommandsForTarget(this);
    addAndMakeVisible(centreStrip);
    addAndMakeVisible(rightStrip);
    addAndMakeVisible(loadingBar);
}

TopPanel::~TopPanel()
{
    launchedDialogs.closeAll();
    // Covers a bar destroyed without a close: one flag still set is enough to run the whole
    // unregistration.
    if (listeningToNavigation || listeningToStreamManager || listeningToSleepTimer)
        aboutToClose();
    // The view may meanwhile point at another target, which must stay in place.
    if (coreView.topPanelCommandTarget == this)
        coreView.topPanelCommandTarget = nullptr;
    // Needed although the members would go anyway: items is declared after the strips and so is
    // destroyed before them, which would leave them with pointers to deleted components.
    clearMenu();
}

INavigation* TopPanel::navigation() const
{
    return coreView.core != nullptr ? coreView.core->getNavigation() : nullptr;
}

// Opened twice without a close in between, it still listens once to each: a second registration would
// outlive the bar.
void TopPanel::aboutToOpen()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (coreView.core == nullptr)
        return;
    // Each source has its own flag, so one that is null now can still be picked up by a later
    // call.
    if (auto* sleepTimer = coreView.core->getSleepTimerProvider(); sleepTimer != nullptr && !listeningToSleepTimer)
    {
        listeningToSleepTimer = true;
        sleepTimer->addListener(this, &coreView);
    }
    if (auto* streamManager = coreView.core->getIStreamManager(); streamManager != nullptr && !listeningToStreamManager)
    {
        listeningToStreamManager = true;
        streamManager->addListener(this, coreView);
    }
    if (auto* model = navigation(); model != nullptr && !listeningToNavigation)
    {
        listeningToNavigation = true;
        model->addListener(this, coreView);
    }
}

void TopPanel::aboutToClose()
{
    // The flags are cleared even when the core or a source is already gone, so the bar can be
    // opened again. A second call removes nothing and only flushes once more.
    OC_ASSERT_MESSAGE_THREAD();
    if (coreView.core != nullptr)
    {
        if (listeningToNavigation)
            if (auto* model = navigation())
                model->removeListener(this);
        if (listeningToStreamManager)
            if (auto* streamManager = coreView.core->getIStreamManager())
                streamManager->removeListener(this);
        if (listeningToSleepTimer)
            if (auto* sleepTimer = coreView.core->getSleepTimerProvider())
                sleepTimer->removeListener(this);
    }
    coreView.flush();
    listeningToNavigation = false;
    listeningToStreamManager = false;
    listeningToSleepTimer = false;
}

int TopPanel::getPreferedHeight(int width)
{
    // The limit itself counts as wide: 1099 gives two rows, 1100 gives one. resized recognises the
    // one-row layout by this exact height.
    return width < twoRowWidthLimit ? twoRowHeight : compactHeight;
}

int TopPanel::getRightButtonStripLeft()
{
    // Must match the x position that resized gives the right strip. With a width of 1200 and a
    // strip of 300 the result is 1200 - 300 - 17 = 883.
    return getWidth() - rightStrip.getPreferedWidth(getButtonStripHeight()) - rightStripMargin;
}

int TopPanel::getAvailableWidth(int)
{
    // The width argument is ignored; the answer comes from the bar's current size and right strip.
    return getRightButtonStripLeft();
}

void TopPanel::clearMenu()
{
    // The strips let go of their entries before items deletes them, and the three pointers into
    // items are reset last. Other methods test those pointers for null, since a rebuilt menu need
    // not contain such a button.
    centreStrip.clearAllItems();
    rightStrip.clearAllItems();
    items.clear();
    aboutButton = nullptr;
    sleepTimerButton = nullptr;
    streamingStateButton = nullptr;
}

void TopPanel::refreshMenu()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The menu is rebuilt from nothing, so pointers to earlier entries are invalid after this
    // call. Without a navigation model the strips stay empty.
    clearMenu();
    if (auto* model = navigation())
        for (int i = 0; i < model->getMenuItemCount(); ++i)
            addMenuItem(i, model->getMenuItem(i));
    // Called directly because a new menu does not change the bar's own size, so JUCE would not lay
    // it out again.
    resized();
}

void TopPanel::addMenuItem(int index, const ReferenceCountedObjectPtr<IOVNode>& item)
{
    // A skipped item leaves a gap in the IDs and does not renumber the later ones: if item 1 has
    // no data, items 0 and 2 keep the IDs 0 and 2 that buttonClicked looks up.
    if (item == nullptr || item->getData() == nullptr)
        return;
    const auto data = item->getData();
    const int32_t kind = data->getKind();
    const bool secondary = data->getIsSecondary();
    const juce::String id(index);
    // The entry's texts are its node data's.
    const juce::String name = juce::String::fromUTF8(data->getName().c_str());
    if (kind == NodeKind::separator)
    {
        auto separator = std::make_unique<VerticalSeparator>(true);
        if (secondary)
        {
            // Hidden by resized once the bar is 1440 pixels wide or less.
            separator->visibleWhenNarrow = false;
            rightStrip.addItem(separator.get(), separator.get());
        }
        else
        {
            centreStrip.addItem(separator.get(), separator.get());
        }
        // Moving the unique_ptr leaves the component at the same address, so the pointer given to
        // the strip stays good.
        items.push_back(std::move(separator));
        return;
    }
    // Primary entries become text buttons whatever their kind; the kinds below matter only for
    // secondary ones.
    if (!secondary)
    {
        auto button = std::make_unique<ButtonStripLabelButton>(id, juce::String());
        button->setComponentID(id);
        button->setButtonText(name);
        button->addListener(this);
        centreStrip.addItem(button.get(), button.get());
        items.push_back(std::move(button));
        return;
    }
    if (kind == NodeKind::recording)
    {
        auto button = std::make_unique<StreamingStateButton>(streamingStateButtonName);
        button->setName(streamingStateButtonName);
        button->setComponentID(id);
        // The click arrives from the inner button, so that one needs the ID as well; without it
        // buttonClicked would read index 0.
        button->getButton().setComponentID(id);
        button->getButton().addListener(this);
        rightStrip.addItem(button.get(), button.get());
        streamingStateButton = button.get();
        items.push_back(std::move(button));
        return;
    }
    auto button = std::make_unique<TitlebarButton>(id, data->getIcon());
    button->setComponentID(id);
    // The button shows an icon only, so the name goes into the tooltip.
    button->setTooltip(name);
    button->addListener(this);
    if (kind == NodeKind::giveFeedback || kind == NodeKind::suggestRadio || kind == NodeKind::sleepTimer)
        button->visibleWhenNarrow = false;
    if (kind == NodeKind::sleepTimer)
        sleepTimerButton = button.get();
    if (kind == NodeKind::helpAndAbout)
        aboutButton = button.get();
    rightStrip.addItem(button.get(), button.get());
    items.push_back(std::move(button));
}

void TopPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int stripHeight = getButtonStripHeight();
    // Visibility comes before measuring, because the right strip's width is taken from the entries
    // as they stand after this step.
    rightStrip.updateItemVisiblities(width <= narrowWidth);
    const int centreWidth = centreStrip.getPreferedWidth(stripHeight);
    // The centre strip is centred on the whole bar, not on the space left of the right strip:
    // width 1500 and strip 600 give x = 450. In one row, y = 18 is (64 - 28) / 2, level with the
    // right strip.
    centreStrip.setBounds((width - centreWidth) / 2, height == compactHeight ? 18 : 28, centreWidth, stripHeight);
    const int rightWidth = rightStrip.getPreferedWidth(stripHeight);
    // In two rows the right strip starts at y = 64 and ends at 92 of 108, below the centre strip,
    // which covers 28 to 56.
    rightStrip.setBounds(width - rightWidth - rightStripMargin,
                         height == compactHeight ? (height - stripHeight) / 2 : compactHeight, rightWidth, stripHeight);
    loadingBar.setBounds(0, height - 2, width, 2);
}

void TopPanel::paint(juce::Graphics& g)
{
    auto* theme = OVLookAndFeelBase::find(*this);
    if (theme == nullptr)
        return;
    g.fillAll(theme->getTitlebarBackgroundColour());
    g.setColour(theme->getTitlebarSeparatorColour());
    // The separator takes the lowest pixel row; the loading bar is a child covering the lowest two
    // and is painted over it.
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void TopPanel::lookAndFeelChanged()
{
    if (streamingStateButton != nullptr)
        streamingStateButton->lookAndFeelChanged();
    repaint();
}

void TopPanel::buttonClicked(juce::Button* button)
{
    auto* model = navigation();
    if (model == nullptr || button == nullptr)
        return;
    // The ID is the index given by addMenuItem, looked up in the model as it is at the time of the
    // click. An item that has gone or is disabled does nothing.
    const int index = button->getComponentID().getIntValue();
    auto item = model->getMenuItem(index);
    if (item == nullptr || item->getData() == nullptr || item->getData()->getIsDisabled())
        return;
    model->navigateToMainMenuItem(item);
}

void TopPanel::setSleepTimerImages(juce::Colour normal, juce::Colour over, juce::Colour down)
{
    // There is no null check here, so the caller must have made sure that the sleep timer button
    // exists.
    const OVIcons& icons = OVLookAndFeel::getIcons();
    std::unique_ptr<juce::Drawable> normalImage(icons.createSleepTimerIcon(normal));
    std::unique_ptr<juce::Drawable> overImage(icons.createSleepTimerIcon(over));
    std::unique_ptr<juce::Drawable> downImage(icons.createSleepTimerIcon(down));
    sleepTimerButton->setImages(normalImage.get(), overImage.get(), downImage.get(), nullptr, nullptr, nullptr, nullptr,
                                nullptr);
}

void TopPanel::onSleepTimerChanged(float seconds)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (sleepTimerButton != nullptr)
    {
        auto* theme = OVLookAndFeelBase::find(*this);
        // Images change only at the edges of a countdown. From 0 to 90 the highlight goes on, from
        // 90 to 89 nothing is redrawn, and at exactly 0 the normal colours return.
        if (theme != nullptr && seconds > 0.0f && lastSleepTimerValue == 0)
        {
            const juce::Colour highlight = theme->getHighlightBackgroundColour();
            setSleepTimerImages(highlight, highlight.darker(0.4f), highlight.darker(0.4f).darker(0.4f));
        }
        else if (theme != nullptr && seconds == 0.0f)
        {
            setSleepTimerImages(theme->getTitlebarButtonNormalFillColour(), theme->getTitlebarButtonMouseOverFillColour(),
                                theme->getTitlebarButtonMouseDownFillColour());
        }
    }
    // The fraction is cut off, so 0.5 is stored as 0 and a positive value after it counts as a new
    // start.
    lastSleepTimerValue = static_cast<int32_t>(seconds);
}

void TopPanel::onStreamManagerStateChanged(IStreamManager::StreamManagerState state)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The current menu may have no recording entry, and then there is no button to update.
    if (streamingStateButton != nullptr)
        streamingStateButton->update(state);
}

void TopPanel::onNavigationStarted()
{
    OC_ASSERT_MESSAGE_THREAD();
    loadingBar.requestStarted();
}

void TopPanel::onNavigationFinished()
{
    OC_ASSERT_MESSAGE_THREAD();
    loadingBar.requestFinished();
}

void TopPanel::onNavigationMenuChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    refreshMenu();
}

} // namespace oc
