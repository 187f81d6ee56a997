/*
 * Handles the start-up step that offers to bring over the store edition's data. A loop alternates
 * between a modal question and a modal migration panel, with one local flag telling which comes
 * next. It ends when the user declines, the move completes or a quit is requested.
 */
#include "app/oc_OrvaneApp.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc
{

namespace
{

int askStoreEditionQuestion()
{
    juce::AlertWindow question(Resources::JuceTranslate("App Store Migration Title"),
                               Resources::JuceTranslate("App Store Migration Desc"),
                               juce::MessageBoxIconType::QuestionIcon);
    question.addButton(Resources::JuceTranslate("Move recordings and settings"), OrvaneApp::moveData);
    question.addButton(Resources::JuceTranslate("Not now"), OrvaneApp::notNow);
    question.addButton(Resources::JuceTranslate("Don't ask again"), OrvaneApp::dontAskAgain);
    return question.runModalLoop();
}

juce::Colour dialogBackground(OVLookAndFeelBase* lookAndFeel)
{
    return lookAndFeel != nullptr ? lookAndFeel->getDialogBackgroundColour() : juce::Colours::white;
}

} // namespace

// Asks until the user answers; false when a quit was requested meanwhile, which ends start-up. Quitting
// dismisses the question and the dialog with 0, which is no answer, so nothing is stored then.
bool OrvaneApp::checkStoreEditionData()
{
    bool moving = false;
    for (;;)
    {
        // Each pass starts here, so a quit that closed the migration panel unfinished ends the
        // loop before the question could come up again.
        if (quitRequested)
            return false;
        if (!moving)
        {
            if (!ShellScreens::get().askForAppStoreMigration())
                return true;
            const int answer = askStoreEditionQuestion();
            if (quitRequested)
                return false;
            if (answer == dontAskAgain)
                Options::DontShowAppStoreDataMigrationDialogAgain(true);
            if (answer == dontAskAgain || answer == notNow)
                return true;
            // An answer matching none of the buttons leaves this false, so the next pass asks
            // again.
            moving = answer == moveData;
            continue;
        }
        juce::Component* dialog = ShellScreens::get().launchAppStoreMigrationPanel(dialogBackground(lookAndFeel.get()));
        // A panel that could not be made gives 0, like one closed unfinished, and leads back to
        // the question.
        const int result = dialog != nullptr ? dialog->runModalLoop() : 0;
        if (result == storeEditionDataMoved)
            return true;
        moving = false;
    }
}

} // namespace oc
