/*
 * Collects the details of a radio station, has its stream address validated in the background and
 * ends the dialog with a result code. startValidation() clears the earlier results and starts a
 * validator, whose callback fills the fields on success or explains the failure. The add button
 * depends on that outcome: it adds the station after success and otherwise leads to a suggestion,
 * where a web service exists. The dialog ends with 0 for cancel, 1 for a station to add and 2 for
 * a suggestion instead. createRadioStation() then builds the station from the fields and the
 * stored validation results.
 */
#include "oc_juceui/dialogs/oc_AddRadioStationPanel.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/dialogs/oc_StreamAddressPrivacy.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr int addStationRowHeight = 30;

int addStationTextWidth(const juce::Label& label)
{
    // Rounded up, so that a caption 50.2 wide gets 51 and its last letter is not cut.
    return juce::roundToInt(std::ceil(label.getFont().getStringWidthFloat(label.getText())));
}

std::string addStationFieldText(const juce::TextEditor& editor)
{
    // The text is passed on as typed, without the trimming that getStationName() and its
    // neighbours do.
    return editor.getText().toStdString();
}

// The reason of a failure the user can act on; empty when the validator knows none.
juce::String addStationFailureReason(const IRadioStationValidator::Failure& failure)
{
    switch (failure.kind)
    {
    case IRadioStationValidator::Failure::Unreachable:
        return Resources::JuceTranslate("Add Radio Station Reason Unreachable");
    case IRadioStationValidator::Failure::WebPage:
        return Resources::JuceTranslate("Add Radio Station Reason Web Page");
    case IRadioStationValidator::Failure::HttpError:
        // The number is put into the translated sentence, so a status of 404 appears in place of
        // {status}.
        return Resources::JuceTranslate("Add Radio Station Reason HTTP Error")
            .replace("{status}", juce::String(failure.httpStatus));
    case IRadioStationValidator::Failure::None:
        break;
    }
    return {};
}
} // namespace

AddRadioStationPanel::AddRadioStationPanel(CoreView& coreView)
    : view(coreView), suggestionOffered(DeploymentSettings::HasWebService())
{
    const std::pair<juce::Label*, const char*> captions[] = {
        { &streamLabel, "Stream Url" }, { &nameLabel, "Radio Name" }, { &genresLabel, "Genres" },
        { &homepageLabel, "Homepage" }, { &bitrateLabel, "Bitrate" },
    };
    juce::TextEditor* editors[] = { &streamEditor, &nameEditor, &genresEditor, &homepageEditor, &bitrateEditor };
    // Captions and editors are paired by index, so both arrays must keep the same order and
    // length.
    for (size_t i = 0; i < std::size(captions); ++i)
    {
        captions[i].first->setText(Resources::JuceTranslate(captions[i].second), juce::dontSendNotification);
        addAndMakeVisible(*captions[i].first);
        addAndMakeVisible(*editors[i]);
    }
    // Only the address field is listened to, because leaving it triggers the privacy rule.
    streamEditor.addListener(this);

    suggestToggle.setButtonText(
        Resources::JuceTranslate("Additionally suggest for entry into the Orvane radio station database"));
    // Without a web service there is nowhere to send a suggestion to.
    suggestToggle.setToggleState(suggestionOffered, juce::dontSendNotification);
    // Added hidden first, so the toggle appears only where a suggestion can be sent.
    addChildComponent(suggestToggle);
    suggestToggle.setVisible(suggestionOffered);
    descriptionLabel.setText(Resources::JuceTranslate("Add Radio Station Desc"), juce::dontSendNotification);
    addAndMakeVisible(descriptionLabel);
    addAndMakeVisible(statusLabel);

    validateButton.label.setText(Resources::JuceTranslate("Validate Stream"), juce::dontSendNotification);
    addButton.label.setText(Resources::JuceTranslate("Add Radio"), juce::dontSendNotification);
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    for (OVTextButton* button : { &validateButton, &addButton, &cancelButton })
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Stays disabled until a validation has ended, as there is nothing to add or suggest before
    // that.
    addButton.setEnabled(false);
    applyStyle();
}

AddRadioStationPanel::~AddRadioStationPanel()
{
    // Unregisters the panel, so that a validation still running does not call into a destroyed
    // object.
    forgetValidator();
}

void AddRadioStationPanel::applyStyle()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    for (juce::Label* label : { &streamLabel, &nameLabel, &genresLabel, &homepageLabel, &bitrateLabel })
        DialogForm::styleFieldLabel(*this, *label);
    DialogForm::styleLineEditor(*this, nameEditor, DialogForm::exampleStationName);
    DialogForm::styleLineEditor(*this, streamEditor, DialogForm::exampleStream);
    DialogForm::styleLineEditor(*this, bitrateEditor, "128");
    DialogForm::styleLineEditor(*this, genresEditor, "Pop Rock Dance");
    DialogForm::styleLineEditor(*this, homepageEditor, DialogForm::exampleHomepage);
    theme.prepareLabel(descriptionLabel, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
    descriptionLabel.setJustificationType(juce::Justification::centred);
    theme.prepareLabel(statusLabel, theme.getRegularTextFont(), theme.getDialogPrimaryTextColour());
    statusLabel.setJustificationType(juce::Justification::centredTop);
    suggestToggle.setColour(juce::ToggleButton::textColourId, theme.getDialogPrimaryTextColour());
    for (OVTextButton* button : { &validateButton, &addButton, &cancelButton })
        DialogForm::styleButton(*this, *button);
}

void AddRadioStationPanel::lookAndFeelChanged()
{
    // Colours and fonts come from the theme and are set on each control, so they must be applied
    // again. The layout follows because caption widths depend on the font.
    applyStyle();
    DialogForm::restyleWindow(*this);
    resized();
}

void AddRadioStationPanel::resized()
{
    const int width = getWidth();
    const int widest = std::max({ addStationTextWidth(streamLabel), addStationTextWidth(nameLabel),
                                  addStationTextWidth(homepageLabel) });
    // Captions start at 27 and editors 7 after the widest of these captions. The 61 below is this
    // 34 plus a right margin of 27: with width 600 and widest 90, editors run from 124 for 449 and
    // end at 573.
    const int editorX = widest + 34;
    const int fullWidth = width - widest - 61;
    descriptionLabel.setBounds(15, 15, width - 30, 88);

    const auto placeRow = [&](juce::Label& label, juce::TextEditor& editor, int y, int editorWidth)
    {
        label.setBounds(27, y, addStationTextWidth(label), addStationRowHeight);
        editor.setBounds(editorX, y, editorWidth, addStationRowHeight);
    };
    placeRow(nameLabel, nameEditor, 118, fullWidth);
    // The 76 is the same 61 plus the gap of 15 before the validate button. With the button 100
    // wide, the editor gets 334 and ends at 458, and the button runs from 473 to 573, in line with
    // the other rows.
    placeRow(streamLabel, streamEditor, 163, width - validateButton.getWidth() - widest - 76);
    validateButton.setTopLeftPosition(streamEditor.getRight() + 15,
                                      streamEditor.getY() + (streamEditor.getHeight() - validateButton.getHeight()) / 2);
    // Rows are 45 apart: 30 for the row and 15 for the gap.
    placeRow(bitrateLabel, bitrateEditor, 208, fullWidth);
    placeRow(genresLabel, genresEditor, 253, fullWidth);
    placeRow(homepageLabel, homepageEditor, 298, fullWidth);
    suggestToggle.setBounds(editorX, 343, fullWidth, addStationRowHeight);
    if (progressWheel != nullptr)
        progressWheel->setBounds((width - 30) / 2, 388, 30, 30);
    // The text moves down by the wheel's height of 30 while the wheel exists, so creating or
    // removing the wheel calls for a new layout.
    statusLabel.setBounds(27, progressWheel != nullptr ? 418 : 388, width - 54, 88);
    // Both buttons are placed from the right edge by their widths, so a new text on the add button
    // also shifts the cancel button.
    addButton.setTopLeftPosition(width - 15 - addButton.getWidth(), getHeight() - 30 - addButton.getHeight());
    cancelButton.setTopLeftPosition(addButton.getX() - 15 - cancelButton.getWidth(), addButton.getY());
}

juce::String AddRadioStationPanel::getStationName() const
{
    return nameEditor.getText().trim();
}

juce::String AddRadioStationPanel::getHomepage() const
{
    return homepageEditor.getText().trim();
}

juce::String AddRadioStationPanel::getStreamAddress() const
{
    return streamEditor.getText().trim();
}

bool AddRadioStationPanel::stationIsValid() const
{
    // The getters trim, so a name or address made only of spaces counts as missing.
    return getStreamAddress().isNotEmpty() && getStationName().isNotEmpty();
}

ReferenceCountedObjectPtr<Radio> AddRadioStationPanel::createRadioStation()
{
    // Callers must expect null when the name or the address is missing.
    if (!stationIsValid())
        return nullptr;
    auto station = Radio::New();
    station->setName(getStationName().toStdString());
    station->setUserStarted(true);
    station->Format(format);
    station->Homepage(getHomepage().toStdString());
    station->setGenres(genresEditor.getText().trim().toStdString());
    // Reads the leading number only: "128 kbps" gives 128, and an empty field gives 0.
    station->Bitrate(bitrateEditor.getText().getIntValue());
    // Playlists and streams come from the last validation: the playlist holds the address as it
    // stood when that began, and the streams are the ones it found.
    station->Playlists(playlists);
    station->Streams(streams);
    return station;
}

void AddRadioStationPanel::buttonClicked(juce::Button* button)
{
    if (button == &validateButton)
        startValidation();
    else if (button == &addButton)
        add();
    else if (button == &cancelButton)
        DialogForm::endDialog(*this, 0);
}

void AddRadioStationPanel::textEditorFocusLost(juce::TextEditor& editor)
{
    if (&editor == &streamEditor)
        applyPrivacyRule();
}

void AddRadioStationPanel::applyPrivacyRule()
{
    const juce::String stream = streamEditor.getText();
    // Each address is judged once. A user who switches the suggestion back on after the rule
    // turned it off keeps that choice until the address changes.
    if (stream == privacyCheckedStream)
        return;
    privacyCheckedStream = stream;
    // The rule only ever switches the suggestion off; a public address does not switch it on
    // again.
    if (stream.trim().isNotEmpty() && StreamAddressPrivacy::isPrivate(stream))
        suggestToggle.setToggleState(false, juce::sendNotification);
}

void AddRadioStationPanel::startValidation()
{
    // Results of an earlier run go first, even if the address turns out to be empty, so that they
    // cannot end up in a station built later.
    message.clear();
    playlists.clear();
    streams.clear();
    format = FeedFormat::FeedFormatType(0);
    validatorState = IRadioStationValidator::NotStarted;
    const juce::String stream = streamEditor.getText();
    if (stream.isEmpty())
        return;
    // Run here as well, in case the address field has not lost the focus before validation starts.
    applyPrivacyRule();

    progressWheel = std::make_unique<ProgressWheel>();
    addAndMakeVisible(*progressWheel);
    // Both buttons are locked during the run, so no second validation can be started from the
    // panel. validationSucceeded() and validationFailed() unlock the validate button again.
    validateButton.setEnabled(false);
    addButton.setEnabled(false);
    // Here, in the failure text and in the suggestion, the address goes through withoutUserInfo(),
    // while the validator gets it as typed.
    statusLabel.setText(Resources::JuceTranslate("Validating") + " " + StreamAddressPrivacy::withoutUserInfo(stream),
                        juce::dontSendNotification);
    resized();

    RadioPlaylist playlist;
    playlist.Url(stream.toStdString());
    playlists.push_back(playlist);
    // The previous validator is detached first, so that a late result for the old address cannot
    // overwrite the new run. The listener is added before the start, or an early result could be
    // missed.
    forgetValidator();
    validator = IRadioStationValidator::New(playlists);
    validator->addListener(this, view);
    validator->validateRadioStationAsync();
}

void AddRadioStationPanel::forgetValidator()
{
    if (validator != nullptr)
        validator->removeListener(this);
    validator = nullptr;
}

void AddRadioStationPanel::onRadioStationValidatorStatusChanged(IRadioStationValidator::State state,
                                                                std::vector<RadioStream> found, std::string icyName,
                                                                std::string icyGenre, std::string icyUrl,
                                                                std::string validatorMessage)
{
    validatorState = state;
    if (state == IRadioStationValidator::StreamsFound)
    {
        validationSucceeded(found, icyName, icyGenre, icyUrl);
        return;
    }
    // Every state but StreamsFound empties these fields, including what the user typed into them.
    // The stream address stays, so it can be corrected and tried again.
    for (juce::TextEditor* editor : { &nameEditor, &genresEditor, &homepageEditor, &bitrateEditor })
        editor->clear();
    format = FeedFormat::FeedFormatType(0);
    if (state == IRadioStationValidator::Failed)
        validationFailed(failureStatus(streamEditor.getText(), validatorMessage, suggestionOffered));
    else if (state == IRadioStationValidator::NoStreamFound)
        validationFailed(noStreamStatus(validator != nullptr ? validator->getLastFailure()
                                                             : IRadioStationValidator::Failure(),
                                        suggestionOffered));
    else if (state == IRadioStationValidator::Stopped)
        statusLabel.setText({}, juce::dontSendNotification);
}

void AddRadioStationPanel::validationSucceeded(const std::vector<RadioStream>& found, const std::string& icyName,
                                               const std::string& icyGenre, const std::string& icyUrl)
{
    streams = found;
    // The station's own details replace what was in the fields, even where they are empty. The
    // user can still edit them before adding.
    nameEditor.setText(juce::String::fromUTF8(icyName.c_str()), juce::dontSendNotification);
    genresEditor.setText(juce::String::fromUTF8(icyGenre.c_str()), juce::dontSendNotification);
    homepageEditor.setText(juce::String::fromUTF8(icyUrl.c_str()), juce::dontSendNotification);
    // The first stream stands for the station: with streams of 192 and 64, the field shows 192 and
    // the format is that of the first. The whole list is still kept for createRadioStation().
    if (!streams.empty())
    {
        bitrateEditor.setText(juce::String(streams.front().Bitrate()), juce::sendNotification);
        format = streams.front().Format();
    }
    removeProgressWheel();
    validateButton.setEnabled(true);
    statusLabel.setText(Resources::JuceTranslate("Stream address successfully validated. Add radio station?"),
                        juce::dontSendNotification);
    // An earlier failure may have left "Suggest Radio" on the button, so the text is set back.
    // resized() must follow, as the button's width may have changed.
    setAddButtonText("Add Radio");
    addButton.setEnabled(true);
    resized();
}

void AddRadioStationPanel::validationFailed(const juce::String& status)
{
    statusLabel.setText(status, juce::dontSendNotification);
    removeProgressWheel();
    validateButton.setEnabled(true);
    // What is left to add is a suggestion, where one can be sent.
    addButton.setEnabled(suggestionOffered);
    setAddButtonText(suggestionOffered ? "Suggest Radio" : "Add Radio");
    resized();
}

void AddRadioStationPanel::setAddButtonText(const char* key)
{
    addButton.label.setText(Resources::JuceTranslate(key), juce::dontSendNotification);
    // The width follows the new text but the position does not, so callers finish with resized().
    addButton.sizeToFitContent();
}

void AddRadioStationPanel::removeProgressWheel()
{
    progressWheel.reset();
}

// The validator's message starts with its own "Error validating" line; only the failure below it is kept.
juce::String AddRadioStationPanel::failureStatus(const juce::String& stream, const std::string& validatorMessage,
                                                 bool offerSuggestion)
{
    const juce::String text = juce::String::fromUTF8(validatorMessage.c_str());
    // For "Error validating X:\ntimeout" this keeps "timeout"; a message without a line break is
    // kept whole. The address line is then written anew in the user's language.
    const juce::String failure = text.containsChar('\n') ? text.fromFirstOccurrenceOf("\n", false, false) : text;
    const juce::String status = Resources::JuceTranslate("Error validating {url}:\n{errormsg}")
                                    .replace("{url}", StreamAddressPrivacy::withoutUserInfo(stream))
                                    .replace("{errormsg}", failure);
    if (!offerSuggestion)
        return status;
    return status + " "
           + Resources::JuceTranslate("The radio station has no valid stream, send a radio station suggestion instead?");
}

juce::String AddRadioStationPanel::noStreamStatus(const IRadioStationValidator::Failure& failure, bool offerSuggestion)
{
    const juce::String reason = addStationFailureReason(failure);
    // Without a known reason, a general text is used, in a form with or without the offer to
    // suggest. With one, such as a web page instead of a stream, the reason stands alone or is
    // followed by the offer on a new line.
    if (reason.isEmpty())
        return Resources::JuceTranslate(offerSuggestion ? "Add Radio Station Error No Stream"
                                                        : "Radio Station Error No Stream");
    if (!offerSuggestion)
        return reason;
    return reason + "\n" + Resources::JuceTranslate("Add Radio Station Suggest Instead");
}

std::unique_ptr<SuggestRadioSubmitter::Fields> AddRadioStationPanel::suggestionFields() const
{
    // Null tells add() that there is nothing to send. Otherwise the fields are read as they stand
    // now, with the user's edits since the validation.
    if (!suggestionOffered || !suggestToggle.getToggleState())
        return nullptr;
    return std::make_unique<SuggestRadioSubmitter::Fields>(SuggestRadioSubmitter::Fields {
        { "radioname", addStationFieldText(nameEditor) },
        { "radiohomepage", addStationFieldText(homepageEditor) },
        { "radiostreamurl", StreamAddressPrivacy::withoutUserInfo(streamEditor.getText()).toStdString() },
        { "radiogenres", addStationFieldText(genresEditor) },
        { "radiobitrate", addStationFieldText(bitrateEditor) },
        { "remarks", "Sent from add radio station panel" } });
}

void AddRadioStationPanel::add()
{
    if (validatorState != IRadioStationValidator::StreamsFound)
    {
        // The code 2 closes the dialog without a station and lets the caller tell a suggestion
        // from cancel and add. Where none can be sent, the click has no effect.
        if (suggestionOffered)
            DialogForm::endDialog(*this, 2);
        return;
    }
    if (!stationIsValid())
    {
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                          Resources::JuceTranslate("Please fill out the required fields"),
                                          Resources::JuceTranslate("Add Radio Station Error Stream And Name"),
                                          Resources::JuceTranslate("OK"), this);
        return;
    }
    // The address may have been edited since the last check. This must come before
    // suggestionFields(), which reads the toggle that the rule may switch off.
    applyPrivacyRule();
    if (auto fields = suggestionFields())
    {
        SuggestRadioSubmitter submitter(*fields, this);
        // The result of the run is not used: the dialog ends with 1 and the station is added
        // whether or not the suggestion went out.
        submitter.runThread(juce::Thread::Priority::normal);
    }
    DialogForm::endDialog(*this, 1);
}

} // namespace oc
