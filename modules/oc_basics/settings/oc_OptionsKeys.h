#pragma once

// The settings that are kept under their own name: X(type, name, default). Each gets a getter and a
// setter of that name on Options, and a Property row of that key, loaded at start-up and written by Save.
// In the order in which loading reads them.
#define OC_OPTIONS_PLAIN_SETTINGS(X)                                                                                   \
    X(bool, CredentialsSupplied, false)                                                                                \
    X(bool, AlwaysScanMedia, false)                                                                                    \
    X(bool, AlwaysSearchArtist, false)                                                                                 \
    X(bool, DumpSearchWindows, false)                                                                                  \
    X(bool, DumpRadioStreams, false)                                                                                   \
    X(bool, LastFMScrobble, false)                                                                                     \
    X(bool, LastFMSubscriber, false)                                                                                   \
    X(std::string, Username, "")                                                                                       \
    X(std::string, LastFMUsername, "")                                                                                 \
    X(int, MaximumNowPlayingCount, 500)                                                                                \
    X(int, MinimumNowPlayingCount, 250)                                                                                \
    X(bool, RemoveShortMedias, true)                                                                                   \
    X(bool, RemovePartialMedias, true)                                                                                 \
    X(bool, ReconnectRadiosOnError, true)                                                                              \
    X(bool, WifiRecordingOnly, true)                                                                                   \
    X(int, MinimumNowPlayingHistory, 10)                                                                               \
    X(bool, DontShowLockScreen, false)                                                                                 \
    X(bool, ShowMultipleRadiosAdvice, true)                                                                            \
    X(bool, ShowPlaylistHelp, true)                                                                                    \
    X(bool, ShowExportConfirmationDialog, true)                                                                        \
    X(std::string, WindowState, "")                                                                                    \
    X(bool, DontShowRecordingLegalInfosAgain, false)                                                                   \
    X(bool, MoveStorage, false)                                                                                        \
    X(long long, MinimumRemainingStorage, 786432000LL)                                                                 \
    X(bool, DidRunOnce, false)                                                                                         \
    X(bool, ShowTrayIcon, false)                                                                                       \
    X(bool, ShowIconInDock, true)                                                                                      \
    X(bool, ShowAlbumArtInNowPlaying, true)                                                                            \
    X(bool, ShowListViewsInsteadOfGridViews, false)                                                                    \
    X(bool, DontShowLogoInListViews, false)                                                                            \
    X(bool, NoDuplicatesInPlaylists, false)                                                                            \
    X(bool, ShowNotifications, false)                                                                                  \
    X(double, TrimZoomFactor, 0.5)                                                                                     \
    X(bool, ResumePlaybackOnStartup, false)                                                                            \
    X(bool, NowPlayingPlaylistVisible, true)                                                                           \
    X(bool, NowPlayingSmallPlaylistVisible, false)                                                                     \
    X(bool, NowPlayingVisible, false)                                                                                  \
    X(bool, SleepTimerStopsRecording, false)                                                                           \
    X(bool, SleepTimerStopsAllRecordings, false)                                                                       \
    X(int, FavoritesSortBy, 0)                                                                                         \
    X(int, HomeScreen, 3)                                                                                              \
    X(bool, ExportToiTunes, true)                                                                                      \
    X(int, ShortTrackJumpLength, 10)                                                                                   \
    X(int, MediumTrackJumpLength, 30)                                                                                  \
    X(int, BigTrackJumpLength, 120)                                                                                    \
    X(std::string, ExportToiTunesPlaylist, "Orvane")                                                                   \
    X(bool, ExportToFolder, true)                                                                                      \
    X(int, ExportFilenameTemplate, 0)                                                                                  \
    X(bool, AddID3Tag, true)                                                                                           \
    X(bool, AddAlbumCoverToID3Tag, true)                                                                               \
    X(bool, DynamicReplayGainAdjustment, true)                                                                         \
    X(Time, LastUpdateCheckTime, Time(0))                                                                              \
    X(std::string, SkipThisVersion, "")

// Secret-bearing settings: kept in the credential store, never in Property rows or the trace.
#define OC_OPTIONS_SECRET_SETTINGS(X)                                                                                  \
    X(Password)                                                                                                        \
    X(LastFMPassword)                                                                                                  \
    X(LastFMSession)                                                                                                   \
    X(DropboxAccessToken)                                                                                              \
    X(DropboxAccessTokenSecret)                                                                                        \
    X(SoundCloudAccessToken)                                                                                           \
    X(SoundCloudAccessTokenSecret)
