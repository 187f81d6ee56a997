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
INSERT INTO Radio (RadioID, ServerID, LogoSmall, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, LastFeedActivity)
    SELECT RadioID, ServerID, LogoSmall, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, LastFeedActivity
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
    Name TEXT,
    UserStarted INTEGER DEFAULT 1,
    Favorite INTEGER,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_Playlist_UserStarted ON Playlist (UserStarted);
CREATE INDEX Idx_Playlist_Favorite ON Playlist (Favorite);
CREATE INDEX Idx_Playlist_LastFeedActivity ON Playlist (LastFeedActivity);
INSERT INTO Playlist (PlaylistID, ServerID, Name, UserStarted, Favorite, LastFeedActivity)
    SELECT PlaylistID, ServerID, Name, UserStarted, Favorite, LastFeedActivity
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
INSERT INTO PersonalRadio (PersonalRadioID, ServerID, Name, Genres, UserStarted, Favorite, LastFeedActivity)
    SELECT PersonalRadioID, ServerID, Name, Genres, UserStarted, Favorite, LastFeedActivity
    FROM temp_personalradio;
DROP TABLE temp_personalradio;
DROP TABLE IF EXISTS temp_track;
CREATE TABLE temp_track AS SELECT * FROM Track;
DROP INDEX IF EXISTS Idx_Track_Title;
DROP INDEX IF EXISTS Idx_Track_ArtistID;
DROP TABLE Track;
CREATE TABLE Track (
    TrackID INTEGER PRIMARY KEY,
    Title TEXT NOT NULL,
    TrackNumber INTEGER,
    MBID TEXT,
    ArtistID INTEGER NOT NULL,
    AlbumID INTEGER NOT NULL,
    Genre TEXT,
    ShopUrl TEXT,
    AlreadyExported INTEGER DEFAULT 0,
    MetadataSearchPerformed INTEGER DEFAULT 0
);
CREATE INDEX Idx_Track_Title ON Track (Title);
CREATE INDEX Idx_Track_ArtistID ON Track (ArtistID);
INSERT INTO Track (TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, ShopUrl, AlreadyExported)
    SELECT TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, ShopUrl, AlreadyExported
    FROM temp_track;
DROP TABLE temp_track;
UPDATE Track SET MetadataSearchPerformed = 1;
UPDATE Property SET IntValue=1 WHERE KeyName='ShowPlaceholdersForMissingAlbumCovers';
UPDATE Property SET IntValue=17 WHERE KeyName='DBVersion';
