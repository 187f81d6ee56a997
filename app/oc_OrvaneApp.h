#pragma once

#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace oc
{

class CoreView;
class MacOSEnvironment;
class MainAppWindow;
class MainMenus;
class OVLookAndFeelBase;

// The application object: starts the program in order, reacts to the library being loaded and the last
// source being resumed, and runs the quit and shutdown sequences. Message thread only.
class OrvaneApp : public juce::JUCEApplication,
                  public IOVCore::Listener,
                  public ILibrary::Listener,
                  public IEnvironmentTracker::Listener,
                  public Options::Listener
{
public:
    // The answers of the store-edition question; a dismissal (0) is none of them.
    enum StoreEditionAnswer
    {
        notNow = 1,
        moveData = 2,
        dontAskAgain = 3,
    };
    // The migration dialog's result once the data was moved.
    static constexpr int storeEditionDataMoved = 3;
    static constexpr int quitRetryIntervalMs = 500;

    OrvaneApp();
    ~OrvaneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // JUCE's own single-instance lock is one file for the whole machine (/var/tmp): one user's running program
    // would end every other user's launch. The desktop session keeps one instance per user instead.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void resumed() override;

    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;
    void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                     ReferenceCountedObjectPtr<TrackList> trackList, bool tracksOnly, bool live,
                                     bool splitStream) override;
    void onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle style) override;
    void onOptionsChanged() override;

    void hideToSystemTray();
    // The look and feel for the style (0 light, 1 dark) unless "AppearanceMode" forces one.
    void updateLookAndFeel(int style, bool force);

    static OrvaneApp* getApp();
    // Closes every modal component, then ends the message loop once none is left, retrying every 500 ms.
    static void closeModalCompsAndQuit();
    // Asks every modal component, topmost first, to leave with result 0; true when there was one.
    static bool cancelAnyModalComponents();

    CoreView* getCoreView() const { return coreView.get(); }
    MainAppWindow* getMainWindow() const { return mainWindow.get(); }
    OVLookAndFeelBase* getLookAndFeelInUse() const { return lookAndFeel.get(); }
    int getInterfaceStyle() const { return interfaceStyle; }
    bool isQuitRequested() const { return quitRequested; }

    // The one command manager of the process; null before start-up and after shutdown.
    static juce::ApplicationCommandManager* getCommandManager();

    // The menu bar: the window's own, with the application menu first and then these four menus.
    static juce::StringArray getMenuNames();
    static void createMenu(juce::PopupMenu& menu, const juce::String& name);
    static juce::PopupMenu createAppleMenu();
    // The window's menu bar: the application menu named after the program, then the four menus. It watches
    // the command manager, so the bar is refreshed when commands or their states change.
    class MainMenuModel : public juce::MenuBarModel
    {
    public:
        MainMenuModel(juce::ApplicationCommandManager& commands, const juce::String& applicationName);
        ~MainMenuModel() override;

        juce::StringArray getMenuBarNames() override;
        juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
        void menuItemSelected(int, int) override {}

    private:
        juce::ApplicationCommandManager& commands;
        juce::String applicationName;
    };
    juce::MenuBarModel* getMainMenuModel() const { return mainMenuModel.get(); }

    // Access to user-chosen folders and the storage folder's check and move; message thread, all blocking.
    static constexpr const char* storageBookmarkKey = "StorageFolderBookmark";
    static constexpr const char* newStorageBookmarkKey = "NewStorageFolderBookmark";
    // The answers of the folder prompt.
    enum FolderAnswer
    {
        keepExisting = 0,
        resetToDefault = 1,
        selectFolder = 2,
    };
    struct FolderAlert
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::WarningIcon;
        juce::String title, message;
        std::vector<std::pair<juce::String, int>> buttons; // text and result
    };
    bool startFolderAccess(const std::string& key, const File& folder, const File& defaultFolder, File& output);
    File askUserForFolder(const juce::String& title, const juce::String& message, const std::string& key,
                          const File& defaultFolder, bool keepAllowed);
    File askForFolderAccess(const std::string& key, const File& defaultFolder);
    bool ensureFolderAccess(const std::string& key, const File& folder, const File& defaultFolder,
                            const juce::String& message, File& output);
    bool ensureStorageFolderAccess();
    bool moveStorage(const File& oldFolder, bool oldAccessible, File& output);
    bool confirmReplacingRecordings(const File& chosen);
    // The desktop glue, from the resumption of the last source to shutdown.
    MacOSEnvironment* getEnvironment() const { return environment.get(); }

private:
    void startDesktopEnvironment();
    std::unique_ptr<MacOSEnvironment> environment;

public:

protected:
    // The GUI root with the engine; tests make it with an engine root of their own.
    virtual std::unique_ptr<CoreView> createCoreView(juce::ApplicationCommandManager* commandManager);
    // Ends the message loop; tests keep theirs running.
    virtual void quitMessageLoop();
    // Runs the folder operations' alert modally and gives the chosen button's result; tests answer it.
    virtual int runFolderAlert(const FolderAlert& alert);

private:
    bool startEngine();
    void initOptions();
    void showStartupFailure(const std::string& text);
    bool checkStoreEditionData();
    void showStorageFailure();
    void resumeApp();
    void showWindowAfterResume();
    void checkForUpdateAfterResume();
    IEnvironmentTracker* environmentTracker() const;
    void installMainMenu();
    void removeMainMenu();

    std::shared_ptr<OVLookAndFeelBase> lookAndFeel;
    int interfaceStyle = 0;
    std::unique_ptr<CoreView> coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<MainMenuModel> mainMenuModel;
    bool globalInitDone = false;
    bool quitRequested = false;
    bool listening = false;
};

} // namespace oc
