/*
 * Shows the stored details of one or several recorded tracks in a dialog and writes the edits back
 * to the library. The constructor reads the first track as the reference, checks which values all
 * tracks share, and then styles and fills the controls. While the user types, a listener notes
 * which shared fields were touched. OK runs apply(), which decides field by field what changed and
 * sends one update per track, filling the unchanged fields from that track's own values. With a
 * single track the title, the track number and the read-only information rows appear too.
 */
#include "oc_juceui/trackinfoedit/oc_TrackInfoEditPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/io/oc_FeedFormat.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include "workspace/oc_Workspace.h"

#include <cmath>

namespace oc
{

namespace
{
constexpr int trackInfoFieldHeight = 30;
constexpr int trackInfoMargin = 27;
} // namespace

void TrackInfoEditPanel::launchAsync(CoreView&, ReferenceCountedObjectPtr<ILibrary> library, Refs references,
                                     juce::Colour background)
{
    if (references.empty())
        return;
    // The title has to be worked out before the references are moved into the panel below, which
    // leaves this vector without them.
    const juce::String title =
        references.size() == 1
            ? juce::String::fromUTF8(references.front()->getColumnString(TrackRefColumn::titleAndArtist).c_str())
            : Resources::JuceTranslate("Multiple Tracks");
    auto* panel = new TrackInfoEditPanel(std::move(library), std::move(references));
    // The dialog takes its size from its content, so the panel gets its size before the launch.
    // This also runs the first resized(), by which time the constructor has styled the labels and
    // fitted the buttons.
    panel->setSize(580, 610);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(panel);
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = nullptr;
    options.launchAsync();
}

// Collects the editable values of one track. Parts that are missing leave the defaults of Values
// in place: a track without an album has an empty album and year 0, and a reference without a
// track has genre -1. The year belongs to the album, the comments to the media.
TrackInfoEditPanel::Values TrackInfoEditPanel::valuesOf(const ITrackRef& reference)
{
    Values values;
    if (const auto track = reference.getITrack())
    {
        values.title = track->getTitle();
        if (const auto artist = track->getArtist())
            values.artist = artist->Name();
        if (const auto album = track->getAlbum())
        {
            values.album = album->getName();
            values.year = album->getYear();
        }
        values.trackNumber = track->getTrackNumber();
        values.genre = track->getGenre();
        values.rating = track->getRating();
    }
    if (const auto media = reference.getITrackMedia())
        values.comments = media->getComments();
    return values;
}

TrackInfoEditPanel::TrackInfoEditPanel(ReferenceCountedObjectPtr<ILibrary> library, Refs refs)
    : library(std::move(library)), references(std::move(refs)), single(references.size() == 1)
{
    // Must come before the comparison below and before the controls are filled, as both work from
    // the reference values.
    readReferenceTrack();
    bool sameArtist = true, sameAlbum = true, sameComments = true, sameYear = true;
    // The first track is compared with itself here, so with a single track all four flags stay
    // true and its values are shown. One differing track is enough to clear a flag for good.
    for (const auto& ref : references)
    {
        const Values other = valuesOf(*ref);
        sameArtist = sameArtist && other.artist == reference.artist;
        sameAlbum = sameAlbum && other.album == reference.album;
        sameComments = sameComments && other.comments == reference.comments;
        sameYear = sameYear && other.year == reference.year;
    }
    styleChildren();
    fillEditors(sameArtist, sameAlbum, sameComments, sameYear);
    fillGenreBox();
    fillRatingBox();
    if (single)
        fillInfoRows();

    okButton.label.setText(Resources::JuceTranslate("OK"), juce::dontSendNotification);
    cancelButton.label.setText(Resources::JuceTranslate("Cancel"), juce::dontSendNotification);
    okButton.sizeToFitContent();
    cancelButton.sizeToFitContent();
    // Return presses OK from the single-line editors too, because styleChildren() stops them from
    // consuming that key.
    okButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
}

TrackInfoEditPanel::~TrackInfoEditPanel()
{
    okButton.removeListener(this);
    cancelButton.removeListener(this);
}

void TrackInfoEditPanel::readReferenceTrack()
{
    if (!references.empty())
        reference = valuesOf(*references.front());
}

void TrackInfoEditPanel::styleChildren()
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Font font = theme.getRegularTextFont();
    const auto styleEditor = [&](juce::TextEditor& editor, juce::Label& label, const char* caption, bool shown)
    {
        theme.prepareEditor(editor, font);
        theme.prepareLabel(label, font, theme.getDialogPrimaryTextColour());
        label.setText(Resources::JuceTranslate(caption), juce::dontSendNotification);
        // An attached label sits above its editor and follows it when it moves. It also gets its
        // height from this, which resized() uses for the spacing of the rows.
        label.attachToComponent(&editor, false);
        addChildComponent(editor);
        addChildComponent(label);
        editor.setVisible(shown);
        label.setVisible(shown);
    };
    styleEditor(titleEditor, titleLabel, "Title", single);
    styleEditor(artistEditor, artistLabel, "Artist", true);
    styleEditor(yearEditor, yearLabel, "Year", true);
    styleEditor(albumEditor, albumLabel, "Album", true);
    styleEditor(trackNumberEditor, trackNumberLabel, "Track Number", single);
    styleEditor(commentsEditor, commentsLabel, "Comments", true);
    // Return and Escape pass through these editors to the OK shortcut and to the dialog's close
    // key. The comments editor is left out because Return starts a new line there.
    for (auto* editor : { &titleEditor, &artistEditor, &yearEditor, &albumEditor, &trackNumberEditor })
        editor->setEscapeAndReturnKeysConsumed(false);

    const auto styleBox = [&](juce::ComboBox& box, juce::Label& label, const char* caption)
    {
        theme.prepareLabel(label, font, theme.getDialogPrimaryTextColour());
        label.setText(Resources::JuceTranslate(caption), juce::dontSendNotification);
        label.attachToComponent(&box, false);
        box.addListener(this);
        addAndMakeVisible(box);
        addAndMakeVisible(label);
    };
    styleBox(genreBox, genreLabel, "Genre");
    styleBox(ratingBox, ratingLabel, "Rating");

    // The information rows describe one recording, so their labels are added hidden and shown only
    // for a single track.
    for (auto* caption : { &durationCaption, &formatCaption, &sourceCaption, &recordedCaption, &durationValue,
                           &formatValue, &recordedValue })
    {
        theme.prepareLabel(*caption, font, theme.getDialogPrimaryTextColour());
        addChildComponent(*caption);
        caption->setVisible(single);
    }
    durationCaption.setText(Resources::JuceTranslate("Duration"), juce::dontSendNotification);
    formatCaption.setText(Resources::JuceTranslate("Format"), juce::dontSendNotification);
    sourceCaption.setText(Resources::JuceTranslate("Source"), juce::dontSendNotification);
    recordedCaption.setText(Resources::JuceTranslate("Recorded"), juce::dontSendNotification);
    // The false keeps the font at its given size instead of fitting it to the height of the
    // button. The font has to be set before fillInfoRows() measures the text.
    sourceLink.setFont(font.withStyle(juce::Font::underlined), false, juce::Justification::centred);
    sourceLink.setColour(juce::HyperlinkButton::textColourId, theme.getDialogPrimaryTextColour());
    sourceLink.setWantsKeyboardFocus(false);
    sourceLink.onClick = [this] { openSourceLink(); };
    addChildComponent(sourceLink);
    sourceLink.setVisible(single);

    theme.prepareSecondaryTextButton(okButton, font);
    theme.prepareSecondaryTextButton(cancelButton, font);
}

// Puts the reference values into the editors, leaving a field blank where the tracks disagree. Two
// tracks by different artists on the same album open with an empty artist and a filled album.
void TrackInfoEditPanel::fillEditors(bool sameArtist, bool sameAlbum, bool sameComments, bool sameYear)
{
    const auto text = [](const std::string& value) { return juce::String::fromUTF8(value.c_str()); };
    if (single)
        titleEditor.setText(text(reference.title), false);
    artistEditor.setText(sameArtist ? text(reference.artist) : juce::String(), false);
    // An unknown year of 0 is shown as blank, and apply() reads a blank field back as 0, so an
    // untouched field does not count as a change. The track number below works the same way.
    yearEditor.setText(reference.year > 0 && sameYear ? juce::String(reference.year) : juce::String(), false);
    albumEditor.setText(sameAlbum ? text(reference.album) : juce::String(), false);
    if (single && reference.trackNumber > 0)
        trackNumberEditor.setText(juce::String(reference.trackNumber), false);
    commentsEditor.setMultiLine(true, true);
    commentsEditor.setReturnKeyStartsNewLine(true);
    commentsEditor.setText(sameComments ? text(reference.comments) : juce::String(), false);
    // The listeners are added after the texts are set, and the texts are set without a change
    // message, so filling the fields does not mark them as edited.
    for (auto* editor : { &artistEditor, &yearEditor, &albumEditor, &commentsEditor })
        editor->addListener(this);
}

void TrackInfoEditPanel::fillGenreBox()
{
    // A combo box reserves id 0 for no selection. The dash therefore takes id 1 and genre n takes
    // n + 2, so genre 0 gets id 2. selectedGenre() reverses this mapping, and the two must change
    // together.
    genreBox.addItem("-", 1);
    int selected = 0;
    // The names come from the first track's own genre list. Without a track the box offers only
    // the dash.
    if (!references.empty())
        if (const auto track = references.front()->getITrack())
            for (const auto& [name, number] : track->getGenreList())
            {
                genreBox.addItem(juce::String::fromUTF8(name.c_str()), number + 2);
                if (number == reference.genre)
                    selected = genreBox.getNumItems() - 1;
            }
    genreBox.setSelectedItemIndex(selected, juce::sendNotificationAsync);
}

void TrackInfoEditPanel::fillRatingBox()
{
    // Ids start at 1 because 0 is reserved, while the index equals the rating: rating 3 has id 4
    // and index 3. apply() reads the index, so the items must stay in this order without gaps.
    for (int rating = 0; rating <= 5; ++rating)
        ratingBox.addItem(juce::String(rating), rating + 1);
    const int selected = reference.rating >= 0 && reference.rating <= 5 ? reference.rating : 0;
    ratingBox.setSelectedItemIndex(selected, juce::sendNotificationAsync);
}

// Fills the read-only rows. It takes the first reference without a check, so it may be called only
// when there is exactly one.
void TrackInfoEditPanel::fillInfoRows()
{
    const ITrackRef& ref = *references.front();
    if (const auto media = ref.getITrackMedia())
    {
        // A recording that is still being written shows a word here in place of its length.
        durationValue.setText(media->getWritingHasFinished()
                                  ? StringUtils::getDurationString(media->getLengthInSeconds())
                                  : Resources::JuceTranslate("Streaming"),
                              juce::dontSendNotification);
        formatValue.setText(FeedFormat::GetName(FeedFormat::GetType(media->getContentType())),
                            juce::dontSendNotification);
        recordedValue.setText(juce::String::fromUTF8(
                                  StringUtils::GetDateTimeString(media->getCreated(), Options::Lang()).c_str()),
                              juce::dontSendNotification);
    }
    sourceLink.setButtonText(juce::String::fromUTF8(ref.getColumnString(TrackRefColumn::station).c_str()));
    // The homepage comes from the web directory or a stream's headers: it is never handed to a shell.
    homepage = ref.getColumnString(TrackRefColumn::stationHomepage);
    // Narrows the link to its text, so that the empty space beside it is not clickable.
    // layoutInfoRows() keeps this width.
    sourceLink.changeWidthToFitText();
}

void TrackInfoEditPanel::openSourceLink()
{
    if (!homepage.empty())
        platform::Workspace::openWebAddress(homepage);
}

void TrackInfoEditPanel::textEditorTextChanged(juce::TextEditor& editor)
{
    // The flags stay set once raised, even if the old text is typed in again. With several tracks
    // apply() relies on those for artist, album and comments.
    if (&editor == &artistEditor)
        artistEdited = true;
    else if (&editor == &albumEditor)
        albumEdited = true;
    else if (&editor == &commentsEditor)
        commentsEdited = true;
    else if (&editor == &yearEditor)
        yearEdited = true;
}

void TrackInfoEditPanel::buttonClicked(juce::Button* button)
{
    if (button != &okButton && button != &cancelButton)
        return;
    // The editors are read before the window is dismissed, since the window takes the panel with
    // it. Cancel skips the writing and only closes.
    if (button == &okButton)
        apply();
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

int TrackInfoEditPanel::selectedGenre() const
{
    const int id = genreBox.getSelectedId();
    // Both the dash (id 1) and no selection (id 0) give -1, the value for no genre. Id 7 gives
    // genre 5.
    return id > 1 ? id - 2 : -1;
}

void TrackInfoEditPanel::apply()
{
    if (library == nullptr || references.empty())
        return;
    const std::string title = titleEditor.getText().toStdString();
    const std::string artist = artistEditor.getText().toStdString();
    const std::string album = albumEditor.getText().toStdString();
    const std::string comments = commentsEditor.getText().toStdString();
    const int trackNumber = trackNumberEditor.getText().getIntValue();
    const int year = yearEditor.getText().getIntValue();
    const int genre = selectedGenre();
    const int rating = ratingBox.getSelectedItemIndex();

    // Title and track number are shown only for a single track, so with several tracks each one
    // keeps its own.
    const bool titleChanged = single && title != reference.title;
    // A single track is compared with its old value, so typing a text and restoring it is no
    // change. With several tracks a blank field may only mean that they differ, so the edited flag
    // decides. For artists A and B an untouched field keeps both; typing C gives C to both, and
    // typing and then clearing it empties both.
    const bool artistChanged = single ? artist != reference.artist : artistEdited;
    const bool albumChanged = single ? album != reference.album : albumEdited;
    const bool commentsChanged = single ? comments != reference.comments : commentsEdited;
    const bool trackNumberChanged = single && trackNumber != reference.trackNumber;
    const bool yearChanged = single && year != reference.year;
    // Genre and rating are compared with the first track. If that one has genre 3 and another has
    // 5, leaving the box at 3 keeps the 5, while choosing 4 sets both to 4.
    const bool genreChanged = genre != reference.genre;
    const bool ratingChanged = rating != reference.rating;
    if (!(titleChanged || artistChanged || albumChanged || commentsChanged || trackNumberChanged || yearChanged ||
          genreChanged || ratingChanged))
        return;

    for (const auto& ref : references)
    {
        // Read again for each track, because the unchanged fields must come from this track and
        // not from the reference.
        const Values own = valuesOf(*ref);
        // Each track is logged under the source of its own list.
        ReferenceCountedObjectPtr<OVTrackSource> source;
        if (const auto list = ref->getITrackList())
            source = list->getOwner();
        // The temporary pointer returned by getITrackMedia() lives until the end of this
        // statement, so the media is still held while the new pointer is built from the raw one.
        ReferenceCountedObjectPtr<TrackMedia> media(dynamic_cast<TrackMedia*>(ref->getITrackMedia().get()));
        library->updateTrackMedia(source, media, artistChanged ? artist : own.artist,
                                  titleChanged ? title : own.title, albumChanged ? album : own.album,
                                  yearChanged ? year : own.year, trackNumberChanged ? trackNumber : own.trackNumber,
                                  ratingChanged ? rating : own.rating, genreChanged ? genre : own.genre,
                                  commentsChanged ? comments : own.comments, true);
    }
}

// Lays the fields out in two columns from top to bottom. At a width of 580 the left column runs
// from 27 to 441 and the right one from 453 to 553, which leaves 12 pixels between them and 27 at
// the right edge. An editor must be placed before its label's height is read, as the attached
// label is sized by that move.
void TrackInfoEditPanel::resized()
{
    const int width = getWidth();
    titleEditor.setBounds(trackInfoMargin, 45, width - 54, trackInfoFieldHeight);
    // The label height drops out when the title is hidden, but the hidden editor still counts with
    // its height, so the artist row starts at 90 for several tracks.
    const int titleLabelHeight = single ? titleLabel.getHeight() : 0;
    const int y1 = titleLabelHeight + titleEditor.getHeight() + 60;
    artistEditor.setBounds(trackInfoMargin, y1, width - 166, trackInfoFieldHeight);
    yearEditor.setBounds(width - 127, y1, 100, trackInfoFieldHeight);
    const int y2 = y1 + artistEditor.getHeight() + artistLabel.getHeight() + 15;
    albumEditor.setBounds(trackInfoMargin, y2, width - 166, trackInfoFieldHeight);
    trackNumberEditor.setBounds(width - 127, y2, 100, trackInfoFieldHeight);
    const int y3 = y2 + albumEditor.getHeight() + albumLabel.getHeight() + 15;
    genreBox.setBounds(trackInfoMargin, y3, width - 166, trackInfoFieldHeight);
    ratingBox.setBounds(width - 127, y3, 100, trackInfoFieldHeight);
    const int y4 = y3 + genreBox.getHeight() + genreLabel.getHeight() + 15;
    commentsEditor.setBounds(trackInfoMargin, y4, width - 54, 60);
    layoutInfoRows(y4 + 60 + commentsLabel.getHeight());

    const int okWidth = okButton.getWidth();
    const int okHeight = okButton.getHeight();
    const int buttonY = getHeight() - okHeight - 24;
    // The buttons are placed from the right: OK ends 15 pixels before the edge, and Cancel ends 15
    // pixels before OK.
    okButton.setTopLeftPosition(width - okWidth - 15, buttonY);
    cancelButton.setTopLeftPosition(width - okWidth - cancelButton.getWidth() - 30, buttonY);
}

void TrackInfoEditPanel::layoutInfoRows(int top)
{
    if (!single)
        return;
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    // The widest caption sets where the values begin, so that they line up in any language.
    int widest = 0;
    for (auto* caption : { &sourceCaption, &recordedCaption, &formatCaption, &durationCaption })
        widest = std::max(widest, theme.getWidthToFitText(*caption));
    const int rowHeight = static_cast<int>(std::ceil(sourceCaption.getFont().getHeight()));
    // This is the margin of 27 plus the caption width of widest + 12. With a widest caption of 80
    // in a panel of 580, the values start at 119 and are 434 wide, ending at 553 like the fields
    // above.
    const int valueX = widest + 39;
    const int valueWidth = getWidth() - widest - 66;
    int y = top;
    // Places one row and moves y on to the next, so the order of the calls below is the order on
    // screen.
    const auto row = [&](juce::Label& caption, juce::Component& value, bool keepWidth)
    {
        caption.setBounds(trackInfoMargin, y, widest + 12, rowHeight);
        value.setBounds(valueX, y, keepWidth ? value.getWidth() : valueWidth, rowHeight);
        y += rowHeight + 7;
    };
    row(sourceCaption, sourceLink, true);
    row(recordedCaption, recordedValue, false);
    row(formatCaption, formatValue, false);
    row(durationCaption, durationValue, false);
}

} // namespace oc
