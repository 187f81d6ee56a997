/*
 * Fills in the suggest-a-station and give-feedback forms and checks what they send, what they
 * answer and when they close. A test opens a form in a dialog, types into its fields, queues a
 * canned JSON reply for the form's path and clicks Submit. It then answers the alert and looks at
 * the recorded calls and at whether the dialog is still there. The reply has to be queued before
 * the click, because sending starts from it.
 */
#include "oc_DialogFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/dialogs/oc_GiveFeedbackPanel.h"
#include "oc_juceui/dialogs/oc_SuggestRadioPanel.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// These are the keys under which replies are queued and calls are counted, so they must match the
// paths the forms post to.
constexpr const char* suggestPath = "/api/users/suggeststation3.0";
constexpr const char* feedbackPath = "/api/users/givefeedback3.0";

class FeedbackFormsTest : public DialogFixture
{
protected:
    // The raw pointer is only for reaching the controls. It is not deleted by the tests and must
    // not be used once the dialog has closed.
    SuggestRadioPanel* openSuggestion()
    {
        auto* panel = new SuggestRadioPanel(*coreView);
        launch(panel, true, "Suggest Radio", 520, 560, true);
        return panel;
    }

    GiveFeedbackPanel* openFeedback()
    {
        auto* panel = new GiveFeedbackPanel(*coreView);
        launch(panel, true, "Give Feedback", 420, 380, true);
        return panel;
    }

    // Sends the change notice along with the text, so the form reacts as it would to typing.
    static void type(juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText(text, juce::sendNotification);
    }

    // Return in a field: a multi-line field keeps it, any other passes it on to the Submit button's shortcut.
    static bool returnStaysInField(juce::TextEditor& editor)
    {
        // Moves the caret first, so that a line break the field accepts lands after the text:
        // "one" becomes "one\n". The key goes straight to the field and not through the window, so
        // a false result shows only that the field left it unused.
        editor.moveCaretToEnd();
        return editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }

    // The leading and trailing spaces in the name and the line break in the remarks are there on
    // purpose: trimming or joining lines on the way to the request would show up.
    void fillSuggestion(SuggestRadioPanel& panel)
    {
        type(panel.getNameEditor(), " Jazz One ");
        type(panel.getHomepageEditor(), "https://jazz.example.org");
        type(panel.getStreamEditor(), "https://jazz.example.org/live");
        type(panel.getSenderEditor(), "Ann");
        type(panel.getEmailEditor(), "ann@example.org");
        type(panel.getRemarksEditor(), "Great\nstation");
    }
};

// Checks the whole path of an accepted suggestion: the alert, the closing of the form and the six
// posted fields.
TEST_F(FeedbackFormsTest, TheSuggestionIsSentAsTypedAndASuccessClosesTheForm)
{
    auto* panel = openSuggestion();
    fillSuggestion(*panel);
    api.reply(suggestPath, R"({"s":true,"m":""})");

    panel->getSendButton().triggerClick();
    pumpBriefly();
    // The alert puts its title and its message together with ". ". With an empty "m" in the reply,
    // the form's own success text is the message.
    EXPECT_EQ(answerAlert(), Resources::JuceTranslate("Submitting radio...") + ". "
                                 + Resources::JuceTranslate("Submit successful"));
    EXPECT_TRUE(dialogClosed());
    EXPECT_EQ(result, std::optional<int>(0));

    const auto calls = api.calls(suggestPath);
    ASSERT_EQ(calls.size(), 1u);
    // The keys are the names in the request, which differ from the accessors: the sender is posted
    // as "name" and the station's name as "radioname".
    const std::map<std::string, std::string> expected { { "radioname", " Jazz One " },
                                                        { "radiohomepage", "https://jazz.example.org" },
                                                        { "radiostreamurl", "https://jazz.example.org/live" },
                                                        { "name", "Ann" },
                                                        { "email", "ann@example.org" },
                                                        { "remarks", "Great\nstation" } };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(calls[0].field(name), value) << name;
}

TEST_F(FeedbackFormsTest, ARejectionKeepsEveryTextAndListsTheFieldErrorsLineByLine)
{
    auto* panel = openSuggestion();
    fillSuggestion(*panel);
    api.reply(suggestPath, R"({"s":false,"m":"Please check","e":{"email":"Bad e-mail","radioname":"Name taken"}})");

    panel->getSendButton().triggerClick();
    pumpBriefly();
    // The reply lists email before radioname, yet the name error comes first: the lines follow the
    // order of the fields in the form. The general message stands above them.
    EXPECT_EQ(answerAlert(), Resources::JuceTranslate("Submitting failed") + ". Please check\nName taken\nBad e-mail");
    pumpBriefly();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(panel->getNameEditor().getText(), " Jazz One ");
    EXPECT_EQ(panel->getRemarksEditor().getText(), "Great\nstation");
    EXPECT_EQ(panel->getEmailEditor().getText(), "ann@example.org");

    // Neither message nor errors: nothing is shown and the form stays.
    api.reply(suggestPath, R"({"s":false})");
    panel->getSendButton().triggerClick();
    pumpBriefly();
    // An empty string means that no alert came within the second; the wait is short because none
    // is expected.
    EXPECT_EQ(answerAlert(std::chrono::seconds(1)), juce::String());
    EXPECT_NE(dialog, nullptr);
    // Both clicks reached the service, so the silent second answer was a real rejection and not a
    // click that was ignored.
    EXPECT_EQ(api.callCount(suggestPath), 2u);
}

TEST_F(FeedbackFormsTest, ReturnBreaksTheLineInTheLastFieldAndSubmitsFromAnyOtherField)
{
    auto* suggestion = openSuggestion();
    type(suggestion->getRemarksEditor(), "one");
    EXPECT_TRUE(returnStaysInField(suggestion->getRemarksEditor()));
    EXPECT_EQ(suggestion->getRemarksEditor().getText(), "one\n");
    for (juce::TextEditor* field : { &suggestion->getNameEditor(), &suggestion->getHomepageEditor(),
                                     &suggestion->getStreamEditor(), &suggestion->getSenderEditor(),
                                     &suggestion->getEmailEditor() })
    {
        type(*field, "text");
        // A single-line field leaves the key unused and its text unchanged, which lets the key
        // travel on to the button's shortcut.
        EXPECT_FALSE(returnStaysInField(*field));
        EXPECT_EQ(field->getText(), "text");
    }
    EXPECT_TRUE(suggestion->getSendButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)));
    // The buttons take no keyboard focus, so clicking one does not move the focus out of the text
    // fields.
    EXPECT_FALSE(suggestion->getSendButton().getWantsKeyboardFocus());
    EXPECT_FALSE(suggestion->getCancelButton().getWantsKeyboardFocus());
    // Closes the first form before the second opens, as the fixture follows one dialog at a time.
    // The suggestion pointer is not used after this.
    closeDialogs();

    auto* feedback = openFeedback();
    type(feedback->getFeedbackEditor(), "two");
    EXPECT_TRUE(returnStaysInField(feedback->getFeedbackEditor()));
    EXPECT_EQ(feedback->getFeedbackEditor().getText(), "two\n");
    for (juce::TextEditor* field : { &feedback->getSenderEditor(), &feedback->getEmailEditor() })
        EXPECT_FALSE(returnStaysInField(*field));
    EXPECT_TRUE(feedback->getSendButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)));
    // Returns handed directly to the fields must not have sent anything from either form.
    EXPECT_EQ(api.callCount(suggestPath) + api.callCount(feedbackPath), 0u);
}

TEST_F(FeedbackFormsTest, ThePrefilledStationTextsAreSent)
{
    auto* panel = openSuggestion();
    // Sets the three station texts from outside, in the order name, homepage, stream address; the
    // remarks stay empty and are posted as such.
    panel->setParams("Loop FM", "https://loop.example.org", "https://loop.example.org/128.pls");
    api.reply(suggestPath, R"({"s":true})");
    panel->getSendButton().triggerClick();
    pumpBriefly();
    answerAlert();
    ASSERT_EQ(api.callCount(suggestPath), 1u);
    const auto call = api.calls(suggestPath)[0];
    EXPECT_EQ(call.field("radioname"), "Loop FM");
    EXPECT_EQ(call.field("radiohomepage"), "https://loop.example.org");
    EXPECT_EQ(call.field("radiostreamurl"), "https://loop.example.org/128.pls");
    EXPECT_EQ(call.field("remarks"), "");
}

TEST_F(FeedbackFormsTest, FeedbackIsSentAsTypedAndOnlyASuccessClosesTheForm)
{
    auto* panel = openFeedback();
    type(panel->getSenderEditor(), "Ann ");
    type(panel->getEmailEditor(), "ann@example.org");
    type(panel->getFeedbackEditor(), "More\nstations");

    api.reply(feedbackPath, R"({"s":false,"m":"","e":{"remarks":"Too short","email":"Bad e-mail"}})");
    panel->getSendButton().triggerClick();
    pumpBriefly();
    // With an empty "m" the error lines follow the title directly, without a blank line first.
    // Again they come in form order, email before remarks, although the reply has them the other
    // way round.
    EXPECT_EQ(answerAlert(), Resources::JuceTranslate("Submitting failed") + ". Bad e-mail\nToo short");
    pumpBriefly();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(panel->getFeedbackEditor().getText(), "More\nstations");

    api.reply(feedbackPath, R"({"s":true})");
    panel->getSendButton().triggerClick();
    pumpBriefly();
    EXPECT_EQ(answerAlert(), Resources::JuceTranslate("Submitting feedback...") + ". "
                                 + Resources::JuceTranslate("Submit successful"));
    EXPECT_TRUE(dialogClosed());

    const auto calls = api.calls(feedbackPath);
    ASSERT_EQ(calls.size(), 2u);
    // The trailing space of the sender arrives untouched.
    EXPECT_EQ(calls[0].field("name"), "Ann ");
    EXPECT_EQ(calls[0].field("email"), "ann@example.org");
    EXPECT_EQ(calls[0].field("remarks"), "More\nstations");
    // The second call repeats the text without any new typing, which shows that the rejection left
    // it in the form.
    EXPECT_EQ(calls[1].field("remarks"), "More\nstations");
}

TEST_F(FeedbackFormsTest, CancelClosesWithoutSending)
{
    auto* panel = openFeedback();
    panel->getCancelButton().triggerClick();
    pumpBriefly();
    EXPECT_TRUE(dialogClosed());
    // Result 0 is the same as after a successful submit, so only the call count below tells the
    // two apart.
    EXPECT_EQ(result, std::optional<int>(0));
    EXPECT_EQ(api.callCount(feedbackPath), 0u);
}

} // namespace
} // namespace oc::test
