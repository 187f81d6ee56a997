/*
 * Edits the details of a radio station in a dialog. The constructor copies the station's values
 * into the fields, and nothing flows back until OK calls save(), which checks the input, writes it
 * to the station and tells the library. The station is shared with other threads, so both
 * directions hold its lock, and only while values are copied. Cancel closes the dialog without
 * touching the station.
 */
#include "oc_juceui/dialogs/oc_RadioStationEditPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/dialogs/oc_DialogForm.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <cmath>
#include <mutex>

namespace oc
{

namespace
{

juce::String editStationText(const char* key)
{
    return Resources::JuceTranslate(key);
}

// The station's strings are UTF-8, which has to be said explicitly when making a JUCE string.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// Trimming makes a field of mere spaces count as empty in the checks of save().
std::string trimmedText(const juce::TextEditor& editor)
{
    return editor.getText().trim().toStdString();
}

void styleEditStationField(OVLookAndFeelBase& lookAndFeel, juce::Label& label, juce::TextEditor& editor)
{
    lookAndFeel.prepareEditor(editor, lookAndFeel.getRegularTextFont());
    // In JUCE a new editor font applies to text added later, so text already in the field needs
    // this call to follow a change of look.
    editor.applyFontToAllText(lookAndFeel.getRegularTextFont());
    lookAndFeel.prepareLabel(label, lookAndFeel.getRegularTextFont(), lookAndFeel.getDialogPrimaryTextColour());
}

} // namespace

// The caption is a translation key, not the finished text. The editor is styled before its text is
// set, and an empty placeholder means no hint. The label is attached above the editor and moves
// with it, so layout code places only the editor but must leave room above it.
void prepareEditField(juce::Component& panel, OVLookAndFeelBase& lookAndFeel, juce::Label& label, const juce::String& caption,
                      juce::TextEditor& editor, const juce::String& text, const juce::String& placeholder)
{
    styleEditStationField(lookAndFeel, label, editor);
    editor.setText(text, true);
    if (placeholder.isNotEmpty())
        editor.setTextToShowWhenEmpty(placeholder, lookAndFeel.getTextEditorPlaceholderColour());
    panel.addAndMakeVisible(editor);
    label.setText(editStationText(caption.toRawUTF8()), juce::dontSendNotification);
    label.attachToComponent(&editor, false);
}

// The station must not be null, as it is locked and read straight away; launchAsync() checks this
// beforehand.
RadioStationEditPanel::RadioStationEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
                                             ReferenceCountedObjectPtr<Radio> radio)
    : view(coreView), library(std::move(lib)), station(std::move(radio))
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    juce::String name, homepage, stream, genres, bitrate, description;
    bool metadata = false, inverted = false;
    {
        // Values are copied to locals under the lock and the controls are filled after its
        // release, so no interface work is done while other threads wait.
        std::lock_guard<RecursiveMutex> guard(station->getLock());
        name = utf8(station->getName());
        homepage = utf8(station->Homepage());
        // The field shows the address of the first playlist, or stays empty if there is none.
        if (!station->Playlists().empty())
            stream = utf8(station->Playlists().front().Url());
        genres = utf8(station->getGenres());
        bitrate = juce::String(station->Bitrate());
        description = utf8(station->Description());
        metadata = station->ProvidesMetadata();
        inverted = station->ArtistTitleMetadataInverted();
    }
    prepareEditField(*this, lf, nameLabel, "Radio Name", nameEditor, name, DialogForm::exampleStationName);
    prepareEditField(*this, lf, homepageLabel, "Homepage", homepageEditor, homepage, DialogForm::exampleHomepage);
    prepareEditField(*this, lf, streamLabel, "Stream Url", streamEditor, stream, DialogForm::exampleStream);
    prepareEditField(*this, lf, genresLabel, "Genres", genresEditor, genres, "Alternative Rock Pop");
    prepareEditField(*this, lf, bitrateLabel, "Bitrate", bitrateEditor, bitrate, "128");
    prepareEditField(*this, lf, descriptionLabel, "Description", descriptionEditor, description, {});
    descriptionEditor.setMultiLine(true, true);
    descriptionEditor.setReturnKeyStartsNewLine(true);

    metadataToggle.setButtonText(editStationText("Sends artist and title info"));
    metadataToggle.setToggleState(metadata, juce::dontSendNotification);
    invertedToggle.setButtonText(editStationText("Artist and title info are inverted"));
    invertedToggle.setToggleState(inverted, juce::dontSendNotification);
    addAndMakeVisible(metadataToggle);
    addAndMakeVisible(invertedToggle);

    okButton.label.setText(editStationText("OK"), juce::dontSendNotification);
    cancelButton.label.setText(editStationText("Cancel"), juce::dontSendNotification);
    for (OVTextButton* button : { &okButton, &cancelButton })
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Comes last because the buttons are sized to captions that must already be set.
    applyStyle();
}

RadioStationEditPanel::~RadioStationEditPanel() = default;

// Returns at once, while the dialog lives on. A null station opens nothing. The panel holds its
// own references to the library and station, but only a plain reference to the view, which must
// outlive the dialog.
void RadioStationEditPanel::launchAsync(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                        ReferenceCountedObjectPtr<Radio> station, juce::Colour background)
{
    if (station == nullptr)
        return;
    auto* panel = new RadioStationEditPanel(view, std::move(library), std::move(station));
    // The dialog takes its size from the content, so this has to be set before launching.
    panel->setSize(580, 590);
    juce::DialogWindow::LaunchOptions options;
    // The window now owns the panel and deletes it on closing.
    options.content.setOwned(panel);
    options.dialogTitle = editStationText("Edit radio station");
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void RadioStationEditPanel::applyStyle()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const std::pair<juce::Label*, juce::TextEditor*> fields[] = {
        { &nameLabel, &nameEditor },         { &homepageLabel, &homepageEditor }, { &streamLabel, &streamEditor },
        { &genresLabel, &genresEditor },     { &bitrateLabel, &bitrateEditor },   { &descriptionLabel, &descriptionEditor },
    };
    for (const auto& field : fields)
        styleEditStationField(lf, *field.first, *field.second);
    for (juce::ToggleButton* toggle : { &metadataToggle, &invertedToggle })
        toggle->setColour(juce::ToggleButton::textColourId, lf.getDialogPrimaryTextColour());
    for (OVTextButton* button : { &okButton, &cancelButton })
    {
        lf.prepareSecondaryTextButton(*button, lf.getRegularTextFont());
        // The new font may change the button sizes, so resized() has to run after this to keep
        // them aligned to the right edge.
        button->sizeToFitContent();
    }
}

void RadioStationEditPanel::lookAndFeelChanged()
{
    applyStyle();
    DialogForm::restyleWindow(*this);
    resized();
}

void RadioStationEditPanel::resized()
{
    const int width = getWidth();
    // Room for the caption above each editor. A label that has no height yet is estimated by its
    // font height, rounded up.
    const int captionHeight = nameLabel.getHeight() > 0 ? nameLabel.getHeight()
                                                        : static_cast<int>(std::ceil(nameLabel.getFont().getHeight()));
    const int fieldWidth = std::max(0, width - 54);
    nameEditor.setBounds(27, 45, fieldWidth, 30);
    // Each step leaves a gap of 15 plus the caption. With a caption height of 20 the name field
    // ends at 75, the homepage starts at 110 and the stream at 175.
    homepageEditor.setBounds(27, nameEditor.getBottom() + 15 + captionHeight, fieldWidth, 30);
    streamEditor.setBounds(27, homepageEditor.getBottom() + 15 + captionHeight, fieldWidth, 30);
    // Genres and bitrate share a row. At a width of 580 genres runs from 27 to 433 and bitrate
    // from 448 to 553, the same right edge as the full-width fields.
    genresEditor.setBounds(27, streamEditor.getBottom() + 15 + captionHeight, std::max(0, width - 174), 30);
    const int bitrateX = genresEditor.getRight() + 15;
    bitrateEditor.setBounds(bitrateX, genresEditor.getY(), std::max(0, width - 27 - bitrateX), 30);
    metadataToggle.setBounds(27, bitrateEditor.getBottom() + 15, fieldWidth, 30);
    invertedToggle.setBounds(27, metadataToggle.getBottom() + 15, fieldWidth, 30);
    // The larger gap of 45 holds the description's caption; the toggles above carry their text
    // themselves and need none.
    descriptionEditor.setBounds(27, invertedToggle.getBottom() + 45, fieldWidth, 60);
    okButton.setTopLeftPosition(width - 15 - okButton.getWidth(), getHeight() - 24 - okButton.getHeight());
    cancelButton.setTopLeftPosition(okButton.getX() - 15 - cancelButton.getWidth(), okButton.getY());
}

bool RadioStationEditPanel::save()
{
    const std::string name = trimmedText(nameEditor);
    const std::string stream = trimmedText(streamEditor);
    // A name is always required, a stream address only for user-defined stations. On false the
    // station is untouched. A user-defined station named "Jazz" without a stream is refused, while
    // any other station is saved with an empty playlist list.
    if (name.empty() || (station->isUserDefined() && stream.empty()))
        return false;
    const std::string homepage = trimmedText(homepageEditor);
    const std::string genres = trimmedText(genresEditor);
    const std::string description = trimmedText(descriptionEditor);
    // A text that is no number saves 0.
    const int32_t bitrate = bitrateEditor.getText().trim().getIntValue();
    const bool metadata = metadataToggle.getToggleState();
    const bool inverted = invertedToggle.getToggleState();
    std::vector<RadioPlaylist> playlists;
    if (!stream.empty())
    {
        // The new list holds this single entry, tied to the station by both of its IDs and given
        // the same bitrate as the station itself.
        RadioPlaylist playlist;
        playlist.Url(stream);
        playlist.setRadioID(station->getID());
        playlist.setRadioServerID(station->getServerID());
        playlist.Bitrate(bitrate);
        playlists.push_back(playlist);
    }
    {
        // One block: the feed thread and the library thread read these under the same lock.
        std::lock_guard<RecursiveMutex> guard(station->getLock());
        station->setName(name);
        station->setUserStarted(true);
        station->Homepage(homepage);
        station->setGenres(genres);
        station->Bitrate(bitrate);
        station->ProvidesMetadata(metadata);
        station->ArtistTitleMetadataInverted(inverted);
        station->Description(description);
        station->Playlists(playlists);
        // The streams are emptied together with the playlist change, so none that belonged to the
        // former address remain.
        station->Streams({});
    }
    // The library is told after the lock is released. Without a library the changes stay in the
    // station object alone.
    if (library != nullptr)
        library->updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
    return true;
}

void RadioStationEditPanel::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
    {
        DialogForm::endDialog(*this, 0);
        return;
    }
    if (button != &okButton)
        return;
    // After a refused save the message is shown and the dialog stays open with everything typed so
    // far.
    if (!save())
    {
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon,
                                          editStationText("Please fill out the required fields"),
                                          editStationText("Edit Radio Station Error Stream And Name"), editStationText("OK"));
        return;
    }
    DialogForm::endDialog(*this, 0);
}

} // namespace oc
