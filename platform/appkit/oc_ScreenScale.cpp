/*
 * Caches the largest display scale in an atomic, so that threads other than the message thread get
 * an answer without touching the JUCE desktop.
 */
#include "appkit/oc_ScreenScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>

namespace oc
{

namespace
{
std::atomic<double> kept { 1.0 };
std::atomic<double> fixed { 0.0 };

double readDisplays()
{
    double largest = 1.0;
    for (const juce::Displays::Display& display : juce::Desktop::getInstance().getDisplays().displays)
        largest = std::max(largest, display.scale);
    return largest;
}
} // namespace

void ScreenScale::refresh()
{
    kept = readDisplays();
}

double ScreenScale::getDisplayScaleFactor()
{
    // An override of 0.5 gives 1.0, while 0 or a negative one falls through to the displays.
    if (const double factor = fixed.load(); factor > 0.0)
        return std::max(1.0, factor);
    // Off the message thread the posted refresh serves later calls; this one returns the value
    // kept so far.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
        refresh();
    else if (manager != nullptr)
        juce::MessageManager::callAsync([] { ScreenScale::refresh(); });
    return kept.load();
}

void ScreenScale::setOverride(double factor)
{
    fixed = factor;
}

} // namespace oc
