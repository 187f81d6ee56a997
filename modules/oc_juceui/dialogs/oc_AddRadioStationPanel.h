#pragma once

#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_IRadioStationValidator.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_SuggestRadioSubmitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace oc
{

class CoreView;
class ProgressWheel;

// The form that adds a station of the user's own: the typed address is validated first and the station's
// name, genres, homepage and bit rate are taken from the stream. Its modal run ends with 1 (add),
// 2 (suggest instead) or 0 (cancel).
class AddRadioStationPanel : public ShellScreens::AddRadioStationContent,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener,
                             public IRadioStationValidator::Listener
{
public:
    explicit AddRadioStationPanel(CoreView& view);
    ~AddRadioStationPanel() override;

    ReferenceCountedObjectPtr<Radio> createRadioStation() override;
    bool stationIsValid() const;
    juce::String getStationName() const override;
    juce::String getHomepage() const override;
    juce::String getStreamAddress() const override;

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void onRadioStationValidatorStatusChanged(IRadioStationValidator::State state, std::vector<RadioStream> streams,
                                              std::string icyName, std::string icyGenre, std::string icyUrl,
                                              std::string message) override;

    // The suggestion that "Add station" sends, or none while the suggest toggle is off.
    std::unique_ptr<SuggestRadioSubmitter::Fields> suggestionFields() const;
    // The status text of a failed validation: the failure under the address as shown to the user.
    static juce::String failureStatus(const juce::String& stream, const std::string& validatorMessage,
                                      bool offerSuggestion);
    // The status text of a validation that found no stream: why, where the validator knows it.
    static juce::String noStreamStatus(const IRadioStationValidator::Failure& failure, bool offerSuggestion);
    // Whether the form offers to suggest the station: only where a web service is set up.
    bool offersSuggestion() const { return suggestionOffered; }

    juce::TextEditor& getStreamEditor() { return streamEditor; }
    juce::TextEditor& getNameEditor() { return nameEditor; }
    juce::TextEditor& getGenresEditor() { return genresEditor; }
    juce::TextEditor& getHomepageEditor() { return homepageEditor; }
    juce::TextEditor& getBitrateEditor() { return bitrateEditor; }
    juce::ToggleButton& getSuggestToggle() { return suggestToggle; }
    juce::Label& getStatusLabel() { return statusLabel; }
    OVTextButton& getValidateButton() { return validateButton; }
    OVTextButton& getAddButton() { return addButton; }
    OVTextButton& getCancelButton() { return cancelButton; }
    bool isShowingProgressWheel() const { return progressWheel != nullptr; }
    IRadioStationValidator::State getValidatorState() const { return validatorState; }

private:
    void applyStyle();
    void startValidation();
    void add();
    void validationSucceeded(const std::vector<RadioStream>& found, const std::string& icyName,
                             const std::string& icyGenre, const std::string& icyUrl);
    void validationFailed(const juce::String& status);
    void setAddButtonText(const char* key);
    void removeProgressWheel();
    void forgetValidator();
    // A stream on the user's own machine or network switches the suggestion off, once for each address.
    void applyPrivacyRule();

    CoreView& view;
    const bool suggestionOffered;
    juce::Label streamLabel, nameLabel, genresLabel, homepageLabel, bitrateLabel;
    juce::TextEditor streamEditor, nameEditor, genresEditor, homepageEditor, bitrateEditor;
    juce::ToggleButton suggestToggle;
    juce::Label descriptionLabel;
    juce::Label statusLabel;
    std::unique_ptr<ProgressWheel> progressWheel;
    ReferenceCountedObjectPtr<IRadioStationValidator> validator;
    IRadioStationValidator::State validatorState = IRadioStationValidator::NotStarted;
    std::vector<RadioPlaylist> playlists;
    std::vector<RadioStream> streams;
    FeedFormat::FeedFormatType format = FeedFormat::FeedFormatType(0);
    juce::String message;
    OVTextButton validateButton { "Validate Button" };
    OVTextButton addButton { "Add Button" };
    OVTextButton cancelButton { "Cancel Button" };
    juce::String privacyCheckedStream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AddRadioStationPanel)
};

} // namespace oc
