DROP TABLE IF EXISTS temp_radio;
CREATE TABLE temp_radio AS SELECT * FROM Radio;
DROP INDEX IF EXISTS Idx_Radio_ServerID;
DROP INDEX IF EXISTS Idx_Radio_Active;
DROP INDEX IF EXISTS Idx_Radio_Disabled;
DROP INDEX IF EXISTS Idx_Radio_UserStarted;
DROP INDEX IF EXISTS Idx_Radio_Favorite;
DROP INDEX IF EXISTS Idx_Radio_LastFeedActivity;
DROP INDEX IF EXISTS Idx_Radio_Format;
DROP INDEX IF EXISTS Idx_Radio_Bitrate;
DROP TABLE Radio;
CREATE TABLE Radio (
    RadioID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    LogoSmall TEXT,
    Name TEXT NOT NULL,
    Genres TEXT,
    Description TEXT,
    Active INTEGER,
    Disabled INTEGER,
    ProvidesMetadata INTEGER,
    ArtistTitleMetadataInverted INTEGER DEFAULT 0,
    PreferedPlayMode INTEGER DEFAULT 0,
    Homepage TEXT,
    Format INTEGER,
    Bitrate INTEGER,
    UserStarted INTEGER DEFAULT 0,
    Favorite INTEGER,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT,
    RecorderScriptingPlugin TEXT,
    RecorderScriptingPluginDefault TEXT
);
CREATE INDEX Idx_Radio_ServerID ON Radio (ServerID);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
CREATE INDEX Idx_Radio_UserStarted ON Radio (UserStarted);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Format ON Radio (Format);
CREATE INDEX Idx_Radio_Bitrate ON Radio (Bitrate);
INSERT INTO Radio (RadioID, ServerID, ServerLastChanged, LogoSmall, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault)
    SELECT RadioID, ServerID, 0, LogoSmall, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault
    FROM temp_radio;
DROP TABLE temp_radio;
DROP TABLE IF EXISTS temp_playlist;
CREATE TABLE temp_playlist AS SELECT * FROM Playlist;
DROP INDEX IF EXISTS Idx_Playlist_UserStarted;
DROP INDEX IF EXISTS Idx_Playlist_Favorite;
DROP INDEX IF EXISTS Idx_Playlist_LastFeedActivity;
DROP TABLE Playlist;
CREATE TABLE Playlist (
    PlaylistID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Name TEXT,
    UserStarted INTEGER DEFAULT 1,
    Favorite INTEGER,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_Playlist_UserStarted ON Playlist (UserStarted);
CREATE INDEX Idx_Playlist_Favorite ON Playlist (Favorite);
CREATE INDEX Idx_Playlist_LastFeedActivity ON Playlist (LastFeedActivity);
INSERT INTO Playlist (PlaylistID, ServerID, ServerLastChanged, Name, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin)
    SELECT PlaylistID, ServerID, 0, Name, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin
    FROM temp_playlist;
DROP TABLE temp_playlist;
DROP TABLE IF EXISTS temp_personalradio;
CREATE TABLE temp_personalradio AS SELECT * FROM PersonalRadio;
DROP INDEX IF EXISTS Idx_PersonalRadio_ServerID;
DROP INDEX IF EXISTS Idx_PersonalRadio_UserStarted;
DROP INDEX IF EXISTS Idx_PersonalRadio_Favorite;
DROP INDEX IF EXISTS Idx_PersonalRadio_LastFeedActivity;
DROP TABLE PersonalRadio;
CREATE TABLE PersonalRadio (
    PersonalRadioID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Name TEXT,
    Genres TEXT,
    UserStarted INTEGER,
    Favorite INTEGER,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_PersonalRadio_ServerID ON PersonalRadio (ServerID);
CREATE INDEX Idx_PersonalRadio_UserStarted ON PersonalRadio (UserStarted);
CREATE INDEX Idx_PersonalRadio_Favorite ON PersonalRadio (Favorite);
CREATE INDEX Idx_PersonalRadio_LastFeedActivity ON PersonalRadio (LastFeedActivity);
INSERT INTO PersonalRadio (PersonalRadioID, ServerID, ServerLastChanged, Name, Genres, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin)
    SELECT PersonalRadioID, ServerID, 0, Name, Genres, UserStarted, Favorite, LastFeedActivity, TrackSourceScriptingPlugin
    FROM temp_personalradio;
DROP TABLE temp_personalradio;
UPDATE Property SET IntValue=18 WHERE KeyName='DBVersion';
