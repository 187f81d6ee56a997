/*
 * Runs the program's life cycle as a chain of callbacks. initialise() builds the engine and window
 * and opens the library; the library's arrival starts the resumption of the last source, and the
 * end of that resumption shows the window, starts the desktop glue and deals with the first run or
 * updates. A quit request first empties the modal stack, then ends the message loop, and
 * shutdown() takes things apart in roughly reverse order. Members may be null at many points,
 * since start-up can stop early and shutdown() must cope with that.
 */
#include "app/oc_OrvaneApp.h"

#include "app/oc_AsyncQuitRetrier.h"
#include "app/oc_StartupMessages.h"
#include "oc_BuildInfo.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadUtils.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_juceui/general/oc_AppCommandTable.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "oc_services/webservices/oc_WebAPI.h"

#include "appkit/oc_DockIcon.h"
#include "appkit/oc_MacOSEnvironment.h"
#include "appkit/oc_WindowStacking.h"

#include <stdexcept>

namespace oc
{

namespace
{
std::unique_ptr<juce::ApplicationCommandManager> commandManagerOwner;

constexpr const char* applicationID = "Orvane for Mac";
constexpr int serverListLength = 25;
} // namespace

OrvaneApp::OrvaneApp() = default;

OrvaneApp::~OrvaneApp()
{
    environment.reset();
    mainWindow.reset();
    library = nullptr;
    // JUCE keeps a plain pointer to the default look and feel, so it is cleared before the object
    // goes; a default set by someone else stays.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    lookAndFeel.reset();
}

const juce::String OrvaneApp::getApplicationName()
{
    return BuildInfo::applicationName;
}

const juce::String OrvaneApp::getApplicationVersion()
{
    return BuildInfo::version;
}

OrvaneApp* OrvaneApp::getApp()
{
    return dynamic_cast<OrvaneApp*>(juce::JUCEApplicationBase::getInstance());
}

juce::ApplicationCommandManager* OrvaneApp::getCommandManager()
{
    return commandManagerOwner.get();
}

std::unique_ptr<CoreView> OrvaneApp::createCoreView(juce::ApplicationCommandManager* commandManager)
{
    return std::make_unique<CoreView>(commandManager);
}

void OrvaneApp::quitMessageLoop()
{
    quit();
}

IEnvironmentTracker* OrvaneApp::environmentTracker() const
{
    return coreView != nullptr && coreView->core != nullptr ? coreView->core->getIEnvironmentTracker() : nullptr;
}

void OrvaneApp::initialise(const juce::String&)
{
    platform::WindowStacking::install();
    if (!startEngine())
        return;
    // Not switched on in one case: tray icon on, Dock icon off. With both off it is still shown.
    if (!Options::ShowTrayIcon() || Options::ShowIconInDock())
        DockIcon::setVisible(true);
    if (!checkStoreEditionData())
        return;
    if (!ensureStorageFolderAccess())
    {
        showStorageFailure();
        systemRequestedQuit();
        return;
    }
    if (auto* log = coreView->core->getLogProvider())
        log->logStartup(Options::AppVersion() + "." + Options::AppBuild());
    coreView->core->addListener(this, *coreView);
    mainWindow = std::make_unique<MainAppWindow>(commandManagerOwner.get(), coreView.get());
    commandManagerOwner->registerAllCommandsForTarget(this);
    // The key mappings are reset after registration because JUCE takes the defaults from the
    // commands registered by then.
    commandManagerOwner->getKeyMappings()->resetToDefaultMappings();
    installMainMenu();
    // Comes last: the loaded callback needs the listener registered above, and the callbacks that
    // follow show the window made here.
    coreView->core->openLibrary(Options::DatabaseFile().getFullPathName());
}

// Settings, web client, command manager, GUI root and look and feel: any failure here ends start-up with
// the diagnostic message.
bool OrvaneApp::startEngine()
{
    try
    {
        ThreadUtils::ThisIsTheUIThread();
        // Set before the call, so that shutdown() also runs GlobalShutdown() when GlobalInit()
        // throws halfway.
        globalInitDone = true;
        IOVCore::GlobalInit();
        initOptions();
        WebAPI::Init(Options::AppID(), getApplicationVersion().toStdString(), SystemInfo::getLanguage());
        commandManagerOwner = std::make_unique<juce::ApplicationCommandManager>();
        coreView = createCoreView(commandManagerOwner.get());
        auto* tracker = environmentTracker();
        // Forced, because interfaceStyle starts at 0 and a light style would otherwise count as
        // unchanged and install nothing.
        updateLookAndFeel(tracker != nullptr ? tracker->getInterfaceStyle() : IEnvironmentTracker::InterfaceStyleLight,
                          true);
        if (tracker != nullptr)
            tracker->addListener(this, coreView.get());
        Options::addListener(this, coreView.get());
        // shutdown() unregisters from the options and the tracker only when this was reached.
        listening = true;
        return true;
    }
    catch (const DatabaseFileError& error)
    {
        showStartupFailure(StartupMessages::libraryFailure(error));
    }
    catch (const std::exception& error)
    {
        showStartupFailure(StartupMessages::initialisationFailure(error.what()));
    }
    // Both failures end here: the quit is requested, and false makes initialise() stop before it
    // uses the missing parts.
    systemRequestedQuit();
    return false;
}

void OrvaneApp::initOptions()
{
    const std::string version = getApplicationVersion().toStdString();
    // The distribution follows from the build's name: exactly "Orvane" gives "Homepage", anything
    // else "App Store".
    const std::string distribution = getApplicationName() == "Orvane" ? "Homepage" : "App Store";
    const File exportFolder = File::getSpecialLocation(File::musicDirectory).getChildFile("Orvane");
    Options::Init(applicationID, version, std::to_string(BuildInfo::buildNumber), distribution, serverListLength,
                  SystemInfo::getLanguage(), exportFolder.getFullPathName());
}

void OrvaneApp::showStartupFailure(const std::string& text)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, "Can't initialize Orvane",
                                      juce::String::fromUTF8(text.c_str()), "OK");
}

void OrvaneApp::showStorageFailure()
{
    FolderAlert alert;
    alert.title = "Can't open media folder";
    alert.message = juce::String::fromUTF8(StartupMessages::storageFailure().c_str());
    alert.buttons = { { "OK", 1 } };
    runFolderAlert(alert);
}

void OrvaneApp::updateLookAndFeel(int style, bool force)
{
    const Options::AppearanceMode mode = Options::Appearance();
    // A fixed appearance overrides the style passed in: with light chosen, a system change to 1
    // becomes 0 and, with interfaceStyle already 0, ends below unless forced.
    if (mode != Options::AppearanceSystem)
        style = mode == Options::AppearanceLight ? 0 : 1;
    if (style == interfaceStyle && !force)
        return;
    interfaceStyle = style;
    std::shared_ptr<OVLookAndFeelBase> next;
    if (style != 0)
        next = std::make_shared<OVLookAndFeel>();
    else
        next = std::make_shared<OVLookAndFeelLight>();
    // The new object becomes the default before the assignment below drops the old one, so JUCE's
    // default pointer does not dangle in between.
    juce::LookAndFeel::setDefaultLookAndFeel(next.get());
    lookAndFeel = std::move(next);
}

void OrvaneApp::onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle style)
{
    if (library != nullptr)
        updateLookAndFeel(style, false);
}

void OrvaneApp::onOptionsChanged()
{
    auto* tracker = environmentTracker();
    if (library != nullptr && tracker != nullptr)
        updateLookAndFeel(tracker->getInterfaceStyle(), false);
}

void OrvaneApp::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> loaded)
{
    // The same library reported twice must not be listened to or resumed twice. A null one just
    // detaches the old.
    if (loaded == library)
        return;
    if (library != nullptr)
        library->removeListener(this);
    library = loaded;
    if (library == nullptr || coreView == nullptr)
        return;
    library->addListener(this, *coreView);
    resumeApp();
}

void OrvaneApp::resumeApp()
{
    library->startPurgingTimer();
    library->resumeTrackSource(Options::CurrentTrackSourceID(), Options::CurrentTrackSourceKind(),
                               Options::ResumePlaybackOnStartup());
    // Loading the list of every track takes long in a big library: done while the user looks at the window,
    // the "Tracks" screen opens at once.
    library->prepareAllTracksTrackList();
}

void OrvaneApp::onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackList>,
                                            bool, bool, bool)
{
    if (coreView == nullptr)
        return;
    if (auto* tracker = coreView->core->getActivityTracker())
    {
        tracker->setTrackingInfo(0, 0);
        tracker->trackPageView("home", "");
    }
    // Order matters here: the desktop start brings the window forward only if it is already
    // visible, and the quickstart must read DidRunOnce before the update step sets it.
    showWindowAfterResume();
    startDesktopEnvironment();
    // A first start offers the recommended station lists.
    if (!Options::DidRunOnce() && mainWindow != nullptr)
        mainWindow->showQuickstart();
    checkForUpdateAfterResume();
}

// With a menu-bar icon and no Dock icon the program starts with its window hidden.
void OrvaneApp::showWindowAfterResume()
{
    if ((Options::ShowTrayIcon() && !Options::ShowIconInDock()) || mainWindow == nullptr)
        return;
    mainWindow->setVisible(true);
    if (!juce::Process::isForegroundProcess())
        juce::Process::makeForegroundProcess();
    mainWindow->toFront(true);
}

// The first run makes no update check.
void OrvaneApp::checkForUpdateAfterResume()
{
    if (!Options::DidRunOnce())
    {
        // From the next start on, the updater is asked instead, provided isAskUserPermitted()
        // agrees.
        Options::DidRunOnce(true);
        return;
    }
    auto* updater = coreView->core->getAppUpdater();
    if (updater != nullptr && updater->isAskUserPermitted())
        updater->checkForUpdate();
}

void OrvaneApp::anotherInstanceStarted(const juce::String&)
{
    // The command line is ignored; the command runs synchronously, and a launch arriving before
    // the GUI root exists does nothing.
    if (coreView != nullptr && coreView->commandManager != nullptr)
        coreView->commandManager->invokeDirectly(AppCommands::showWindow, false);
}

void OrvaneApp::resumed()
{
    if (mainWindow != nullptr)
        mainWindow->setVisible(true);
}

void OrvaneApp::hideToSystemTray()
{
    juce::Process::hide();
    if (mainWindow != nullptr)
        mainWindow->setVisible(false);
    if (!Options::ShowIconInDock())
        DockIcon::setVisible(false);
}

void OrvaneApp::systemRequestedQuit()
{
    quitRequested = true;
    if (mainWindow != nullptr)
        mainWindow->aboutToClose();
    closeModalCompsAndQuit();
}

void OrvaneApp::closeModalCompsAndQuit()
{
    // Modal loops need time to unwind after being told to leave, so a pass that found some does
    // not quit but tries again after 500 ms. The first pass that finds none ends the message loop.
    if (cancelAnyModalComponents())
    {
        AsyncQuitRetrier::start(quitRetryIntervalMs);
        return;
    }
    if (auto* app = getApp())
        app->quitMessageLoop();
    else
        quit();
}

bool OrvaneApp::cancelAnyModalComponents()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    const int count = modal->getNumModalComponents();
    // Counting down keeps the remaining indices valid, as each exit takes a component out of
    // JUCE's active list: with three, 2, 1, 0. The result rests on the count from before the loop.
    for (int i = count; --i >= 0;)
        if (auto* component = modal->getModalComponent(i))
            component->exitModalState(0);
    return count > 0;
}

void OrvaneApp::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    juce::JUCEApplication::getAllCommands(commands);
    AppCommands::addAllCommands(commands);
}

void OrvaneApp::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // The program's own commands are asked first; JUCE's base fills in the rest, such as quit.
    if (AppCommands::fillCommandInfo(commandID, result))
        return;
    juce::JUCEApplication::getCommandInfo(commandID, result);
}

bool OrvaneApp::perform(const InvocationInfo& info)
{
    if (mainWindow != nullptr && mainWindow->perform(info))
        return true;
    return juce::JUCEApplication::perform(info);
}

void OrvaneApp::shutdown()
{
    // The order follows who points at whom: the glue calls into this object and the command
    // manager, the window was built on the GUI root, and both window and root got the command
    // manager. Each goes before what it uses. The null tests let this run after a start-up that
    // stopped early.
    environment.reset();
    if (coreView != nullptr && listening)
    {
        Options::removeListener(this);
        if (auto* tracker = environmentTracker())
            tracker->removeListener(this);
    }
    if (library != nullptr)
        library->removeListener(this);
    if (coreView != nullptr)
        coreView->core->removeListener(this);
    removeMainMenu();
    mainWindow.reset();
    if (coreView != nullptr)
    {
        coreView->core->shutdown();
        coreView.reset();
    }
    commandManagerOwner.reset();
    // The object itself lives until the destructor; from here on JUCE falls back to its own
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    try
    {
        Options::Save();
    }
    catch (const std::exception& error)
    {
        // Closing still releases the database.
        CTracer::Instance()->Write(CTracer::ERROR, "Saving the settings at shutdown failed: %s", error.what());
    }
    Options::Close();
    if (globalInitDone)
        IOVCore::GlobalShutdown();
    globalInitDone = false;
}

} // namespace oc
