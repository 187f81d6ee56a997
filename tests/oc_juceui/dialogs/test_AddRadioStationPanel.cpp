#include "oc_DialogFixture.h"

#include "oc_EmbeddedResources_strings.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "support/oc_ScopedEnvironment.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/dialogs/oc_AddRadioStationPanel.h"
#include "oc_juceui/dialogs/oc_SuggestRadioPanel.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

constexpr const char* addStationSuggestPath = "/api/users/suggeststation3.0";

class AddRadioStationPanelTest : public DialogFixture
{
protected:
    AddRadioStationPanelTest() { open(); }
    ~AddRadioStationPanelTest() override
    {
        closeDialogs();
        panel.reset();
    }

    // The shell keeps the panel, so that it can read it after the dialog ended.
    void open()
    {
        panel = std::make_unique<AddRadioStationPanel>(*coreView);
        launch(panel.get(), false, "Add Radio", 560, 560, true);
    }

    bool validate(const std::string& address)
    {
        panel->getStreamEditor().setText(address, juce::sendNotification);
        press(panel->getValidateButton());
        return pumpUntil(
            [&]
            {
                const auto state = panel->getValidatorState();
                return state == IRadioStationValidator::StreamsFound || state == IRadioStationValidator::NoStreamFound
                       || state == IRadioStationValidator::Failed;
            },
            std::chrono::seconds(60));
    }

    std::filesystem::path makeMp3()
    {
        const std::filesystem::path file = home.home() / "tone.mp3";
        if (!std::filesystem::exists(file))
            ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:a", "libmp3lame",
                     "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        return file;
    }

    std::string icecastStream()
    {
        icecast = std::make_unique<IcecastServer>();
        icecast->startSource("/jazz", makeMp3(), { "Icecast Jazz", "Jazz Blues", "https://jazz.example.org" });
        return icecast->url("/jazz");
    }

    std::string loopbackStream(const std::string& mount, std::map<std::string, std::string> headers)
    {
        IcyStream stream;
        stream.audio = readFileBytes(makeMp3());
        stream.headers = std::move(headers);
        server.icyStream(mount, stream);
        return server.url(mount);
    }

    // Stores the station as the shell does with the dialog's result 1.
    void storeAsTheShellDoes()
    {
        auto station = panel->createRadioStation();
        ASSERT_NE(station, nullptr);
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, true, false);
        ASSERT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
    }

    juce::String text(const char* key) { return Resources::JuceTranslate(key); }

    std::unique_ptr<IcecastServer> icecast;
    std::unique_ptr<AddRadioStationPanel> panel;
};

TEST_F(AddRadioStationPanelTest, AnIcecastStreamFillsTheFormAndIsAddedOnceWithoutBeingSuggested)
{
    const std::string address = icecastStream();
    panel->getStreamEditor().setText(address, juce::sendNotification);
    EXPECT_TRUE(panel->getSuggestToggle().getToggleState());
    EXPECT_FALSE(panel->getAddButton().isEnabled());

    // The click itself, before any notice of the validator is delivered.
    panel->buttonClicked(&panel->getValidateButton());
    EXPECT_TRUE(panel->isShowingProgressWheel());
    EXPECT_EQ(panel->getStatusLabel().getText(), text("Validating") + " " + address);
    EXPECT_FALSE(panel->getValidateButton().isEnabled());
    EXPECT_FALSE(panel->getAddButton().isEnabled());

    ASSERT_TRUE(pumpUntil([&] { return panel->getValidatorState() == IRadioStationValidator::StreamsFound; }))
        << panel->getStatusLabel().getText() << "\n" << icecast->serverLog();
    EXPECT_EQ(panel->getNameEditor().getText(), "Icecast Jazz");
    EXPECT_EQ(panel->getGenresEditor().getText(), "Jazz Blues");
    EXPECT_EQ(panel->getHomepageEditor().getText(), "https://jazz.example.org");
    EXPECT_EQ(panel->getStatusLabel().getText(), "Stream address successfully validated. Add radio station?");
    EXPECT_EQ(panel->getAddButton().label.getText(), "Add station");
    EXPECT_TRUE(panel->getAddButton().isEnabled());
    EXPECT_TRUE(panel->getValidateButton().isEnabled());
    EXPECT_FALSE(panel->isShowingProgressWheel());
    // The stream runs on this machine: it is not suggested unless the user asks for it again.
    EXPECT_FALSE(panel->getSuggestToggle().getToggleState());
    EXPECT_TRUE(snapshotDialog("add-station-validated.png").existsAsFile());

    press(panel->getAddButton());
    ASSERT_TRUE(dialogClosed());
    EXPECT_EQ(result, std::optional<int>(1));
    EXPECT_EQ(api.callCount(addStationSuggestPath), 0u);

    storeAsTheShellDoes();
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Radio WHERE Name = 'Icecast Jazz'"), 1);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Radio R JOIN RadioPlaylist P ON P.RadioID = R.RadioID WHERE R.Name = "
                        "'Icecast Jazz' AND P.Url = '"
                        + address + "'"),
              1);
}

class AddRadioStationSuggestTest : public AddRadioStationPanelTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(AddRadioStationSuggestTest, SwitchedOnAgainTheStationIsSuggestedAndAddedWhateverTheReply)
{
    api.reply(addStationSuggestPath, GetParam());
    const std::string address = icecastStream();
    ASSERT_TRUE(validate(address));
    ASSERT_EQ(panel->getValidatorState(), IRadioStationValidator::StreamsFound);
    ASSERT_FALSE(panel->getSuggestToggle().getToggleState());
    press(panel->getSuggestToggle());
    ASSERT_TRUE(panel->getSuggestToggle().getToggleState());
    panel->getBitrateEditor().setText("128", juce::sendNotification);

    press(panel->getAddButton());
    ASSERT_TRUE(dialogClosed());
    EXPECT_EQ(result, std::optional<int>(1));
    EXPECT_TRUE(dialogAlertsShown().empty());
    const auto calls = api.calls(addStationSuggestPath);
    ASSERT_EQ(calls.size(), 1u);
    const std::map<std::string, std::string> expected {
        { "radioname", "Icecast Jazz" },   { "radiohomepage", "https://jazz.example.org" },
        { "radiostreamurl", address },     { "radiogenres", "Jazz Blues" },
        { "radiobitrate", "128" },         { "remarks", "Sent from add radio station panel" },
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(calls[0].field(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(Replies, AddRadioStationSuggestTest,
                         ::testing::Values(R"({"s":true})", R"({"s":false,"m":"Already listed"})"));

TEST_F(AddRadioStationPanelTest, TheBitRateComesFromTheStreamAndAMissingNameKeepsTheDialogOpen)
{
    ASSERT_TRUE(validate(loopbackStream("/radio", { { "icy-name", "Loop Radio" }, { "icy-br", "96" } })));
    ASSERT_EQ(panel->getValidatorState(), IRadioStationValidator::StreamsFound);
    EXPECT_EQ(panel->getBitrateEditor().getText(), "96");
    EXPECT_EQ(panel->getNameEditor().getText(), "Loop Radio");
    EXPECT_EQ(panel->createRadioStation()->Bitrate(), 96);

    ASSERT_TRUE(validate(loopbackStream("/nameless", { { "icy-br", "128" } })));
    ASSERT_EQ(panel->getValidatorState(), IRadioStationValidator::StreamsFound);
    EXPECT_EQ(panel->getNameEditor().getText(), "");
    PickerAlertAnswerer answerer;
    press(panel->getAddButton());
    ASSERT_EQ(answerer.titles.size(), 1u);
    EXPECT_EQ(answerer.titles[0], text("Please fill out the required fields"));
    EXPECT_EQ(answerer.messages[0], text("Please fill out the required fields")
                                        + ". Name and stream address must be filled out to add a radio station");
    pumpBriefly();
    EXPECT_NE(dialog, nullptr);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(panel->createRadioStation(), nullptr);
}

// What went wrong, in the program's words: an address nothing answers at (a port closed again), one that
// serves a site's page, and one that answers with an HTTP error.
struct NoStreamCase
{
    const char* what;
    std::string address;
    const char* status;
};

std::vector<NoStreamCase> noStreamCases(LoopbackServer& server, const std::string& closedPort)
{
    server.reply("/site", 200, "text/html; charset=utf-8",
                 "<!DOCTYPE html><html><head><title>Radio</title></head><body><p>Listen live</p></body></html>");
    server.reply("/untyped-site", 200, "", "<html><body>Our station</body></html>");
    return {
        { "closed port", closedPort, "No valid stream found: the server can't be reached." },
        { "web page", server.url("/site"), "No valid stream found: the address answers with a web page, not a stream." },
        { "page without type", server.url("/untyped-site"),
          "No valid stream found: the address answers with a web page, not a stream." },
        { "not found", server.url("/status/404"), "No valid stream found: the server answers with HTTP error 404." },
        { "server error", server.url("/status/500"), "No valid stream found: the server answers with HTTP error 500." },
    };
}

TEST_F(AddRadioStationPanelTest, WithoutAValidStreamTheStatusSaysWhyAndTheAddButtonOpensTheSuggestion)
{
    LoopbackServer closed;
    const std::string closedPort = closed.url("/live");
    closed.stop();
    for (const NoStreamCase& c : noStreamCases(server, closedPort))
    {
        ASSERT_TRUE(validate(c.address)) << c.what;
        EXPECT_EQ(panel->getValidatorState(), IRadioStationValidator::NoStreamFound) << c.what;
        EXPECT_EQ(panel->getStatusLabel().getText(),
                  juce::String(c.status) + "\nSend a radio station suggestion instead?")
            << c.what;
        EXPECT_EQ(panel->getAddButton().label.getText(), "Suggest Radio Station");
        EXPECT_TRUE(panel->getAddButton().isEnabled());
        EXPECT_TRUE(panel->getValidateButton().isEnabled());
        EXPECT_FALSE(panel->isShowingProgressWheel());
    }

    panel->getStreamEditor().setText("  " + closedPort + " ", juce::sendNotification);
    panel->getNameEditor().setText(" Closed FM ", juce::sendNotification);
    panel->getHomepageEditor().setText(" https://closed.example.org ", juce::sendNotification);
    press(panel->getAddButton());
    ASSERT_TRUE(dialogClosed());
    EXPECT_EQ(result, std::optional<int>(2));

    SuggestRadioPanel suggestion(*coreView);
    suggestion.setParams(panel->getStationName(), panel->getHomepage(), panel->getStreamAddress());
    const auto fields = suggestion.getFields();
    EXPECT_EQ(fields.at("radioname"), "Closed FM");
    EXPECT_EQ(fields.at("radiohomepage"), "https://closed.example.org");
    EXPECT_EQ(fields.at("radiostreamurl"), closedPort);
}

TEST_F(AddRadioStationPanelTest, AFailureNoticeShowsOneErrorLineWithTheAddressWithoutCredentials)
{
    const juce::String typed = "http://ann:secret@radio.example.org/live";
    panel->getStreamEditor().setText(typed, juce::sendNotification);
    panel->getNameEditor().setText("Typed", juce::sendNotification);
    panel->onRadioStationValidatorStatusChanged(IRadioStationValidator::Failed, {}, "", "", "",
                                                "Error validating http://radio.example.org/live:\nConnection reset");

    const juce::String status = panel->getStatusLabel().getText();
    EXPECT_EQ(juce::StringArray::fromTokens(status, "\n", "").size(), 2) << status;
    EXPECT_EQ(status.indexOf("Error validating"), status.lastIndexOf("Error validating")) << status;
    EXPECT_TRUE(status.startsWith("Error validating http://radio.example.org/live:\nConnection reset ")) << status;
    EXPECT_FALSE(status.contains("secret")) << status;
    EXPECT_EQ(panel->getNameEditor().getText(), "");
    EXPECT_EQ(panel->getAddButton().label.getText(), "Suggest Radio Station");
}

TEST_F(AddRadioStationPanelTest, AnEmptyStreamOnlyClearsTheStoredResults)
{
    ASSERT_TRUE(validate(loopbackStream("/radio", { { "icy-name", "Loop Radio" }, { "icy-br", "128" } })));
    ASSERT_EQ(panel->getValidatorState(), IRadioStationValidator::StreamsFound);

    panel->getStreamEditor().setText("", juce::sendNotification);
    press(panel->getValidateButton());
    pumpBriefly();
    EXPECT_FALSE(panel->isShowingProgressWheel());
    EXPECT_TRUE(panel->getValidateButton().isEnabled());
    EXPECT_EQ(panel->getValidatorState(), IRadioStationValidator::NotStarted);
    EXPECT_EQ(panel->getNameEditor().getText(), "Loop Radio");

    panel->getStreamEditor().setText("http://radio.example.org/s", juce::sendNotification);
    const auto station = panel->createRadioStation();
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(station->Playlists().empty());
    EXPECT_TRUE(station->Streams().empty());
}

TEST_F(AddRadioStationPanelTest, AnAddressOnTheUsersNetworkSwitchesTheSuggestionOffAndNoPasswordIsPosted)
{
    auto& toggle = panel->getSuggestToggle();
    auto& stream = panel->getStreamEditor();
    stream.setText("http://192.168.1.5:8000/live", juce::sendNotification);
    panel->textEditorFocusLost(stream);
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_EQ(panel->suggestionFields(), nullptr);

    // Switched on again by the user for the same address, it stays on.
    press(toggle);
    panel->textEditorFocusLost(stream);
    EXPECT_TRUE(toggle.getToggleState());
    ASSERT_NE(panel->suggestionFields(), nullptr);

    stream.setText("http://ann:secret@radio.example.org/s", juce::sendNotification);
    panel->textEditorFocusLost(stream);
    EXPECT_TRUE(toggle.getToggleState());
    const auto fields = panel->suggestionFields();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->at("radiostreamurl"), "http://radio.example.org/s");

    stream.setText("http://localhost/s", juce::sendNotification);
    panel->textEditorFocusLost(stream);
    EXPECT_FALSE(toggle.getToggleState());
}

TEST_F(AddRadioStationPanelTest, WithoutAWebServiceNoSuggestionIsOfferedAndTheReasonStandsAlone)
{
    closeDialogs();
    ScopedEnvironment origin("ORVANE_SERVICE_ORIGIN", std::nullopt);
    open();
    EXPECT_FALSE(panel->offersSuggestion());
    EXPECT_FALSE(panel->getSuggestToggle().isVisible());
    EXPECT_EQ(panel->suggestionFields(), nullptr);

    LoopbackServer closed;
    const std::string closedPort = closed.url("/live");
    closed.stop();
    for (const NoStreamCase& c : noStreamCases(server, closedPort))
    {
        ASSERT_TRUE(validate(c.address)) << c.what;
        const juce::String status = panel->getStatusLabel().getText();
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_FALSE(status.containsIgnoreCase("suggest")) << status;
        EXPECT_FALSE(panel->getAddButton().isEnabled()) << c.what;
        EXPECT_EQ(panel->getAddButton().label.getText(), "Add station");
    }
    // Nothing is left to press that would open the suggestion form.
    press(panel->getAddButton());
    pumpBriefly();
    EXPECT_FALSE(result.has_value());

    panel->getStreamEditor().setText("http://radio.example.org/live", juce::sendNotification);
    panel->onRadioStationValidatorStatusChanged(IRadioStationValidator::Failed, {}, "", "", "",
                                                "Error validating http://radio.example.org/live:\nConnection reset");
    EXPECT_EQ(panel->getStatusLabel().getText(), "Error validating http://radio.example.org/live:\nConnection reset");
}

TEST_F(AddRadioStationPanelTest, TheReasonsReadInGerman)
{
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsde_txt.text()), false));
    EXPECT_EQ(AddRadioStationPanel::noStreamStatus({ IRadioStationValidator::Failure::HttpError, 503 }, false),
              juce::CharPointer_UTF8("Kein g\xc3\xbcltiger Stream gefunden: Der Server antwortet mit dem HTTP-Fehler 503."));
    EXPECT_EQ(AddRadioStationPanel::noStreamStatus({ IRadioStationValidator::Failure::Unreachable, 0 }, true),
              juce::CharPointer_UTF8("Kein g\xc3\xbcltiger Stream gefunden: Der Server ist nicht erreichbar.\n"
                                     "Stattdessen einen Radiosender vorschlagen?"));
    LocalisedStrings::setCurrentMappings(nullptr);
}

} // namespace
} // namespace oc::test
