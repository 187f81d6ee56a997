/*
 * Holds the state behind the track details dialog. The values of the first track are kept as the
 * reference that decides what the fields show and, later, what counts as changed. With several
 * tracks that comparison is not enough for the text fields, so edited flags stand beside it. The
 * private helpers run once while the panel is constructed, apart from the layout, the link and the
 * genre lookup.
 */
#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace oc
{

class CoreView;
class ILibrary;
class ITrackRef;

// The modal editor of the library's information on one or several recorded tracks. On OK each track gets
// one library update carrying the changed fields and its own values otherwise; the audio files stay as
// they are. The dialog window owns the panel.
class TrackInfoEditPanel : public juce::Component,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener,
                           public juce::ComboBox::Listener
{
public:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    // Returns at once; an empty list opens nothing.
    static void launchAsync(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library, Refs references,
                            juce::Colour background);

    TrackInfoEditPanel(ReferenceCountedObjectPtr<ILibrary> library, Refs references);
    ~TrackInfoEditPanel() override;

    void textEditorTextChanged(juce::TextEditor& editor) override;
    // The boxes need no tracking, since apply() reads their selection when OK is pressed.
    void comboBoxChanged(juce::ComboBox*) override {}
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // Writes the changed fields to the library; nothing when no field changed.
    void apply();

    juce::TextEditor& getTitleEditor() { return titleEditor; }
    juce::TextEditor& getArtistEditor() { return artistEditor; }
    juce::TextEditor& getYearEditor() { return yearEditor; }
    juce::TextEditor& getAlbumEditor() { return albumEditor; }
    juce::TextEditor& getTrackNumberEditor() { return trackNumberEditor; }
    juce::TextEditor& getCommentsEditor() { return commentsEditor; }
    juce::ComboBox& getGenreBox() { return genreBox; }
    juce::ComboBox& getRatingBox() { return ratingBox; }
    juce::Label& getDurationValue() { return durationValue; }
    juce::Label& getFormatValue() { return formatValue; }
    juce::Label& getRecordedValue() { return recordedValue; }
    juce::HyperlinkButton& getSourceLink() { return sourceLink; }
    OVTextButton& getOkButton() { return okButton; }
    OVTextButton& getCancelButton() { return cancelButton; }

private:
    // The editable values of one track, with defaults that stand for unknown.
    struct Values
    {
        std::string title;
        std::string artist;
        std::string album;
        int year = 0;
        int trackNumber = 0;
        // -1 means no genre, as 0 is a usable genre number.
        int genre = -1;
        int rating = 0;
        std::string comments;
    };

    static Values valuesOf(const ITrackRef& reference);
    void readReferenceTrack();
    void styleChildren();
    void fillEditors(bool sameArtist, bool sameAlbum, bool sameComments, bool sameYear);
    void fillGenreBox();
    void fillRatingBox();
    void fillInfoRows();
    void layoutInfoRows(int top);
    int selectedGenre() const;
    void openSourceLink();

    ReferenceCountedObjectPtr<ILibrary> library;
    Refs references;
    // Fixed at construction from the size of references, which must stay declared above it because
    // members are initialised in declaration order.
    bool single;
    // Raised by the text listener and not lowered again. They tell a field the user emptied from
    // one that was blank because the tracks differ.
    bool artistEdited = false;
    bool albumEdited = false;
    bool commentsEdited = false;
    bool yearEdited = false;
    // The first track's values as they were when the panel opened; apply() compares against this
    // copy, not against the track's current state.
    Values reference;
    // The target of the source link; while it is empty a click does nothing.
    std::string homepage;

    juce::Label titleLabel, artistLabel, yearLabel, albumLabel, trackNumberLabel, genreLabel, ratingLabel,
        commentsLabel;
    juce::TextEditor titleEditor, artistEditor, yearEditor, albumEditor, trackNumberEditor, commentsEditor;
    juce::ComboBox genreBox, ratingBox;
    juce::Label durationCaption, durationValue, formatCaption, formatValue, sourceCaption;
    juce::HyperlinkButton sourceLink;
    juce::Label recordedCaption, recordedValue;
    OVTextButton okButton { "OK Button" };
    OVTextButton cancelButton { "Cancel Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackInfoEditPanel)
};

} // namespace oc
