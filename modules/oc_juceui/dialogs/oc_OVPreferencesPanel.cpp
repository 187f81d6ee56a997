/*
 * Shows one settings page at a time under a strip of toggle buttons. The translated page name is
 * the key that holds it together: it names the button, is remembered as the current page, and
 * picks the component to create. A click leads from the toggled button's name to setCurrentPage(),
 * which swaps the component and lays everything out again. Page names must therefore differ from
 * each other and be translated the same way wherever they are compared.
 */
#include "oc_juceui/dialogs/oc_OVPreferencesPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/dialogs/oc_SettingsControlsPanel.h"
#include "oc_juceui/dialogs/oc_SettingsGeneralPanel.h"
#include "oc_juceui/dialogs/oc_SettingsRecordingAndStoragePanel.h"
#include "oc_juceui/export/oc_SettingsExportPanel.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

using PreferencesIcon = juce::Drawable* (OVIcons::*)(juce::Colour) const;

// The icon functions return a raw pointer that the caller has to delete, so it is wrapped at once.
std::unique_ptr<juce::Drawable> preferencesIcon(PreferencesIcon icon, juce::Colour colour)
{
    const OVIcons icons;
    return std::unique_ptr<juce::Drawable>((icons.*icon)(colour));
}

} // namespace

OVPreferencesPanel::OVPreferencesPanel()
{
    const std::pair<const char*, PreferencesIcon> pages[] = {
        { "General", &OVIcons::createGeneralSettingsIcon },
        { "Recording", &OVIcons::createRecordingSettingsIcon },
        { "Export", &OVIcons::createExportSettingsIcon },
        { "Controls", &OVIcons::createSettingsControlsIcon },
    };
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    // The array order is the order of the strip, and its first entry, General, is the page that
    // opens.
    for (const auto& [key, icon] : pages)
        addSettingsPage(Resources::JuceTranslate(key),
                        preferencesIcon(icon, theme.getThemeColour(ThemeColour::settingsPageIcon)),
                        preferencesIcon(icon, theme.getThemeColour(ThemeColour::settingsPageIconSelected)));

    theme.prepareSecondaryTextButton(okButton, theme.getRegularTextFont());
    okButton.label.setText(Resources::JuceTranslate("OK"), juce::dontSendNotification);
    okButton.setButtonText(okButton.label.getText());
    okButton.sizeToFitContent();
    // Only the height of the fitted size is kept; the width is fixed at 100.
    okButton.setSize(100, okButton.getHeight());
    okButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    okButton.setWantsKeyboardFocus(false);
    okButton.addListener(this);
    addAndMakeVisible(okButton);
}

OVPreferencesPanel::~OVPreferencesPanel()
{
    // The page goes first: the Controls page writes its values as it goes.
    currentPage.reset();
}

void OVPreferencesPanel::addSettingsPage(const juce::String& name, std::unique_ptr<juce::Drawable> normalIcon,
                                         std::unique_ptr<juce::Drawable> selectedIcon)
{
    auto* button = pageButtons.add(new juce::DrawableButton(name, juce::DrawableButton::ImageAboveTextLabel));
    // DrawableButton copies the images it is given, so both icons may be deleted when this
    // function returns. The first three are for the off state, the null is the disabled image, and
    // the last three are for the on state.
    button->setImages(normalIcon.get(), normalIcon.get(), normalIcon.get(), nullptr, selectedIcon.get(),
                      selectedIcon.get(), selectedIcon.get());
    // The shared group lets one button be on at a time, which buttonClicked() relies on to find
    // the chosen page.
    button->setRadioGroupId(1);
    button->setClickingTogglesState(true);
    button->setWantsKeyboardFocus(false);
    button->addListener(this);
    addAndMakeVisible(button);
    resized();
    // This must follow the adding of the button, since setCurrentPage() looks for it in the strip
    // to switch it on.
    if (currentPageName.isEmpty())
        setCurrentPage(name);
}

void OVPreferencesPanel::addSettingsPage(const juce::String& name, const void* imageData, size_t imageDataSize)
{
    const juce::Image image = juce::ImageCache::getFromMemory(imageData, static_cast<int>(imageDataSize));
    auto normal = std::make_unique<juce::DrawableImage>();
    normal->setImage(image);
    auto selected = std::make_unique<juce::DrawableImage>();
    selected->setImage(image);
    // Both states share one bitmap; the overlay colour alone marks the selected one.
    selected->setOverlayColour(OVLookAndFeelBase::of(*this).getThemeColour(ThemeColour::settingsPageSelectedOverlay));
    addSettingsPage(name, std::move(normal), std::move(selected));
}

void OVPreferencesPanel::setCurrentPage(const juce::String& name)
{
    // Choosing the page already on show must not rebuild it, which would lose its state.
    if (name == currentPageName)
        return;
    currentPageName = name;
    // The old page is destroyed before the new one is made, so whatever it writes on its way out
    // is done before the next page reads the settings.
    currentPage.reset();
    currentPage = createComponentForPage(name);
    addAndMakeVisible(*currentPage);
    // The page fills the area down to the bottom edge, so it goes behind the OK button that
    // overlaps it.
    currentPage->toBack();
    resized();
    for (auto* button : pageButtons)
        if (button->getName() == name)
        {
            // Covers calls that did not come from a click, and sends no notification so that
            // buttonClicked() is not entered again.
            button->setToggleState(true, juce::dontSendNotification);
            break;
        }
}

std::unique_ptr<juce::Component> OVPreferencesPanel::createComponentForPage(const juce::String& name)
{
    if (name == Resources::JuceTranslate("General"))
        return std::make_unique<SettingsGeneralPanel>();
    if (name == Resources::JuceTranslate("Recording"))
        return std::make_unique<SettingsRecordingAndStoragePanel>();
    if (name == Resources::JuceTranslate("Export"))
        return std::make_unique<SettingsExportPanel>(juce::String(), false);
    if (name == Resources::JuceTranslate("Controls"))
        return std::make_unique<SettingsControlsPanel>();
    return std::make_unique<juce::Component>();
}

void OVPreferencesPanel::setButtonSize(int size)
{
    buttonSize = size;
    resized();
}

void OVPreferencesPanel::resized()
{
    for (int i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setBounds(buttonSize * i, 0, buttonSize, buttonSize);
    // With the default button size of 70 the page starts 8 pixels below the strip.
    if (currentPage != nullptr)
        currentPage->setBounds(0, 78, getWidth(), juce::jmax(0, getHeight() - 78));
    okButton.setTopLeftPosition(getWidth() - okButton.getWidth() - 15, getHeight() - okButton.getHeight() - 15);
}

void OVPreferencesPanel::lookAndFeelChanged()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareSecondaryTextButton(okButton, theme.getRegularTextFont());
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setBackgroundColour(theme.getDialogBackgroundColour());
}

void OVPreferencesPanel::buttonClicked(juce::Button* button)
{
    // The page is found by toggle state, not by the clicked button. A click on OK passes through
    // here too, finds the current page and changes nothing.
    for (auto* page : pageButtons)
        if (page->getToggleState())
        {
            setCurrentPage(page->getName());
            break;
        }
    if (button == &okButton)
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(0);
}

} // namespace oc
