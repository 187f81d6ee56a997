/*
 * Checks how a suggested station is sent and how the JSON reply turns into the text shown to the
 * user. A fake web API is given the reply, the submitter runs its request against it, and the box
 * that follows is found on the desktop and read. Boxes appear and vanish through the message loop,
 * so each submission pumps for its box and clears it away before the next.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/library/oc_SuggestRadioSubmitter.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{
namespace
{

// The message boxes on the screen; the progress window, which has no button, is none.
std::vector<juce::AlertWindow*> alertsShown()
{
    std::vector<juce::AlertWindow*> alerts;
    // Alert windows are searched for among the desktop's top-level components, so no handle from
    // the submitter is needed.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
            if (alert->getNumButtons() > 0)
                alerts.push_back(alert);
    return alerts;
}

void pump(int rounds = 20)
{
    // Each round runs the loop for 5 ms, so the default of 20 rounds takes about 100 ms.
    for (int i = 0; i < rounds; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

class SuggestRadioSubmitterTest : public ::testing::Test
{
protected:
    SuggestRadioSubmitterTest()
    {
        WebAPI::Init("org.orvane.Orvane", "0.1.0", "en");
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        parent.setBounds(100, 100, 520, 560);
        parent.addToDesktop(0);
        parent.setVisible(true);
    }
    // Open boxes are dismissed and the loop pumped while the parent and the theme still exist. The
    // default look and feel is reset last, since it points to a member that is about to be
    // destroyed.
    ~SuggestRadioSubmitterTest() override
    {
        for (auto* alert : alertsShown())
            alert->exitModalState(0);
        pump();
        parent.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    // Submits as the form does and returns the description of the box shown ("title. text"), or "none".
    juce::String submit(const std::string& reply)
    {
        api.reply("/api/users/suggeststation3.0", reply);
        SuggestRadioSubmitter submitter(fields, &parent);
        // Returns once the request has finished, so the result is ready for handleSubmit().
        submitter.runThread(juce::Thread::Priority::normal);
        submitter.handleSubmit(&parent);
        juce::String shown = "none";
        // Waits at most 100 rounds of 5 ms, half a second, and stops at the first box. A reply
        // that brings no box uses up the whole time.
        for (int i = 0; i < 100 && shown == "none"; ++i)
        {
            pump(1);
            for (auto* alert : alertsShown())
                shown = alert->getDescription();
        }
        // A box left open would be read as the answer to the next submission.
        for (auto* alert : alertsShown())
            alert->exitModalState(0);
        pump();
        return shown;
    }

    // Declared before the parent so that it is destroyed after it, as members go in reverse order.
    OVLookAndFeel theme;
    test::FakeWebAPI api;
    juce::Component parent;
    SuggestRadioSubmitter::Fields fields { { "radioname", "Jazz One" }, { "radiohomepage", "https://jazz.example" },
                                           { "radiostreamurl", "https://jazz.example/live" }, { "name", "Ann" },
                                           { "email", "ann@example.org" }, { "remarks", "Great" } };
};

TEST_F(SuggestRadioSubmitterTest, TheReplyDecidesWhatTheUserIsShown)
{
    const juce::String failed = Resources::JuceTranslate("Submitting failed") + ". ";
    struct Case
    {
        const char* reply;
        juce::String shown;
    };
    // Success shows a fixed text and drops the reply's message. In the second case the reply names
    // email before radioname, yet the box lists the name error first. A failure with neither
    // message nor errors shows no box.
    const Case cases[] = {
        { R"({"s":true,"m":"ignored"})",
          Resources::JuceTranslate("Submitting radio...") + ". " + Resources::JuceTranslate("Submit successful") },
        // Field errors without a message: only the errors, one per line.
        { R"({"s":false,"m":"","e":{"email":"Bad e-mail","radioname":"Name missing"}})",
          failed + "Name missing\nBad e-mail" },
        { R"({"s":false,"m":"Please check","e":{"radiostreamurl":"No stream"}})", failed + "Please check\nNo stream" },
        { R"({"s":false,"m":"Closed today"})", failed + "Closed today" },
        { R"({"s":false})", "none" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(submit(c.reply), c.shown) << c.reply;

    const auto calls = api.calls("/api/users/suggeststation3.0");
    // The reply without a box counts too: all five cases reach the service.
    ASSERT_EQ(calls.size(), 5u);
    for (const auto& [name, value] : fields)
        EXPECT_EQ(calls[0].field(name), value) << name;
}

TEST_F(SuggestRadioSubmitterTest, AFailureJoinsTheMessageAndTheFieldErrorsLineByLine)
{
    SuggestRadioSubmitter submitter(fields, &parent);
    // Setting the reply after the submitter is built is early enough, as the request goes out only
    // in runThread().
    api.reply("/api/users/suggeststation3.0", R"({"s":false,"m":"Busy","e":{"radiohomepage":"Bad page"}})");
    submitter.runThread(juce::Thread::Priority::normal);
    EXPECT_FALSE(submitter.getResult().getSuccess());
    EXPECT_EQ(submitter.getFailureText(), "Busy\nBad page");
}

} // namespace
} // namespace oc
