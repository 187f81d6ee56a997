/*
 * Checks which title and description belong to a stream manager state, given its live and
 * background flags. Both tests call the static getInfoForState(), which writes into two strings
 * owned by the caller, and compare them with translated resource keys. No manager is created.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/core/oc_IStreamManager.h"

#include <gtest/gtest.h>

#include <string>

namespace oc
{
namespace
{

TEST(StreamManagerStateTexts, EachStateHasItsTitleAndDescription)
{
    // The background flag changes the title alone: both Paused rows share one description. Active
    // and ActiveReserved share theirs too, unless the stream is live.
    const struct
    {
        IStreamManager::State state;
        bool live, background;
        const char* title;
        const char* text;
    } cases[] = {
        { IStreamManager::StorageLow, false, false, "Storage Low", "Storage Low Desc" },
        { IStreamManager::RecordingDisabled, false, false, "Recording Disabled", "Recording Disabled Desc" },
        { IStreamManager::Paused, false, false, "Recording Paused", "Recording Paused Desc" },
        { IStreamManager::Paused, false, true, "Background Recording Paused", "Recording Paused Desc" },
        { IStreamManager::Active, true, false, "Streaming Active", "Streaming Active Desc" },
        { IStreamManager::ActiveReserved, false, false, "Recording Active", "Recording Active Desc" },
        { IStreamManager::Active, false, true, "Background Recording Active", "Recording Active Desc" },
    };
    for (const auto& c : cases)
    {
        std::string title, text;
        IStreamManager::getInfoForState(c.state, c.live, c.background, false, title, text);
        EXPECT_EQ(title, Resources::Translate(c.title)) << c.state;
        EXPECT_EQ(text, Resources::Translate(c.text)) << c.state;
        EXPECT_FALSE(text.empty());
    }
}

TEST(StreamManagerStateTexts, StoppedLeavesTheTextsUnlessAskedToShowIt)
{
    // Placeholders show which strings were written: "x" survives both calls, since Stopped has a
    // title at most and no description.
    std::string title = "t", text = "x";
    IStreamManager::getInfoForState(IStreamManager::Stopped, false, false, false, title, text);
    EXPECT_EQ(title, "t");
    EXPECT_EQ(text, "x");
    IStreamManager::getInfoForState(IStreamManager::Stopped, false, false, true, title, text);
    EXPECT_EQ(title, Resources::Translate("Streaming Stopped"));
    EXPECT_EQ(text, "x");
}

} // namespace
} // namespace oc
