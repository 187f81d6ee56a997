/*
 * Waits once, frees the timer object, then repeats the quit attempt, which may in turn start a
 * fresh retrier.
 */
#include "app/oc_AsyncQuitRetrier.h"

#include "app/oc_OrvaneApp.h"

namespace oc
{

void AsyncQuitRetrier::start(int delayMs)
{
    new AsyncQuitRetrier(delayMs);
}

AsyncQuitRetrier::AsyncQuitRetrier(int delayMs)
{
    startTimer(delayMs);
}

void AsyncQuitRetrier::timerCallback()
{
    stopTimer();
    delete this;
    if (OrvaneApp::getApp() != nullptr)
        OrvaneApp::closeModalCompsAndQuit();
}

} // namespace oc
