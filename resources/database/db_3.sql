CREATE TABLE temp_playlistentry AS SELECT * FROM PlaylistEntry;
DROP INDEX IF EXISTS Idx_PlaylistEntry_PlaylistID;
DROP INDEX IF EXISTS Idx_PlaylistEntry_MediaID;
DROP INDEX IF EXISTS Idx_PlaylistEntry_DropboxID;
DROP INDEX IF EXISTS Idx_PlaylistEntry_Pos;
DROP INDEX IF EXISTS Idx_PlaylistEntry_Created;
DROP TABLE PlaylistEntry;
CREATE TABLE PlaylistEntry (
    PlaylistEntryID INTEGER PRIMARY KEY,
    PlaylistID INTEGER NOT NULL,
    MediaID INTEGER,
    DropboxID INTEGER,
    Pos INTEGER NOT NULL,
    Created DATETIME NOT NULL
);
CREATE INDEX Idx_PlaylistEntry_PlaylistID ON PlaylistEntry (PlaylistID);
CREATE INDEX Idx_PlaylistEntry_MediaID ON PlaylistEntry (MediaID);
CREATE INDEX Idx_PlaylistEntry_DropboxID ON PlaylistEntry (DropboxID);
CREATE INDEX Idx_PlaylistEntry_Pos ON PlaylistEntry (Pos);
CREATE INDEX Idx_PlaylistEntry_Created ON PlaylistEntry (Created);
INSERT INTO PlaylistEntry (PlaylistEntryID, PlaylistID, MediaID, DropboxID, Pos, Created)
    SELECT PlaylistEntryID, PlaylistID, MediaID, DropboxID, Pos, Created
    FROM temp_playlistentry;
DROP TABLE temp_playlistentry;
DROP INDEX IF EXISTS Idx_Playlist_Name;
DROP TABLE IF EXISTS Playlist;
CREATE TABLE Playlist (
    PlaylistID INTEGER PRIMARY KEY,
    CurrentEntryID INTEGER NOT NULL,
    CurrentFrame INTEGER NOT NULL
);
CREATE INDEX Idx_Playlist_CurrentEntryID ON Playlist (CurrentEntryID);
INSERT INTO Playlist (CurrentEntryID, CurrentFrame) VALUES (0, 0);
UPDATE PlaylistEntry SET PlaylistID = (SELECT MAX(PlaylistID) FROM Playlist);
CREATE TABLE temp_radio AS SELECT * FROM Radio;
DROP INDEX IF EXISTS Idx_Radio_RadioID;
DROP INDEX IF EXISTS Idx_Radio_Favorite;
DROP INDEX IF EXISTS Idx_Radio_LastFeedActivity;
DROP INDEX IF EXISTS Idx_Radio_Active;
DROP INDEX IF EXISTS Idx_Radio_Disabled;
DROP TABLE Radio;
CREATE TABLE Radio (
    RadioID INTEGER NOT NULL,
    LogoSmall TEXT,
    Name TEXT NOT NULL,
    Genres TEXT,
    Description TEXT,
    Active INTEGER,
    Disabled INTEGER,
    Cuttable INTEGER,
    Homepage TEXT,
    Bitrate INTEGER,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
INSERT INTO Radio (RadioID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, Homepage, Bitrate, Favorite, LastFeedActivity)
    SELECT RadioID, LogoSmall, Name, Genres, '', 1, 0, Cuttable, Homepage, Bitrate, Favorite, LastFeedActivity
    FROM temp_radio;
DROP TABLE temp_radio;
CREATE INDEX IF NOT EXISTS Idx_Radio_RadioID ON Radio (RadioID);
CREATE INDEX IF NOT EXISTS Idx_Radio_Favorite ON Radio (Favorite);
CREATE INDEX IF NOT EXISTS Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX IF NOT EXISTS Idx_Radio_Active ON Radio (Active);
CREATE INDEX IF NOT EXISTS Idx_Radio_Disabled ON Radio (Disabled);
CREATE TABLE RadioSourceQueue (
    RadioSourceQueueEntryID INTEGER PRIMARY KEY,
    RadioSourceID INTEGER NOT NULL,
    RadioSourceTypeID INTEGER NOT NULL,
    MediaID INTEGER NOT NULL,
    Created DATETIME NOT NULL
);
CREATE INDEX Idx_RadioSourceQueue_RadioSourceID ON RadioSourceQueue (RadioSourceID);
CREATE INDEX Idx_RadioSourceQueue_RadioSourceTypeID ON RadioSourceQueue (RadioSourceTypeID);
CREATE INDEX Idx_RadioSourceQueue_MediaID ON RadioSourceQueue (MediaID);
CREATE INDEX Idx_RadioSourceQueue_Created ON RadioSourceQueue (Created);
CREATE TABLE IF NOT EXISTS RadioGenre (
    RadioID INTEGER NOT NULL,
    GenreID INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS Idx_RadioGenre_RadioID ON RadioGenre (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioGenre_GenreID ON RadioGenre (GenreID);
CREATE TABLE IF NOT EXISTS RadioPlaylist (
    RadioPlaylistID INTEGER NOT NULL,
    RadioID INTEGER,
    Url TEXT,
    Bitrate INTEGER,
    Active INTEGER,
    Disabled INTEGER
);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_RadioID ON RadioPlaylist (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Bitrate ON RadioPlaylist (Bitrate);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Active ON RadioPlaylist (Active);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Disabled ON RadioPlaylist (Disabled);
CREATE TABLE IF NOT EXISTS RadioStream (
    RadioStreamID INTEGER NOT NULL,
    RadioID INTEGER,
    Url TEXT,
    Active INTEGER,
    Disabled INTEGER,
    Cuttable INTEGER,
    Format INTEGER,
    Bitrate INTEGER,
    SplitpointCorrectionMethod INTEGER,
    SearchWindowLength INTEGER,
    SearchWindowOffset INGEGER,
    PrePadding INTEGER,
    PostPadding INTEGER,
    LoudnessAnalyzeWindowSize INTEGER,
    LoudnessFrameWindowSize INTEGER
);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_RadioID ON RadioStream (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_Active ON RadioStream (Active);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_Disabled ON RadioStream (Disabled);
CREATE TABLE IF NOT EXISTS PersonalRadio (
    PersonalRadioID INTEGER PRIMARY KEY,
    PlaylistID INTEGER NOT NULL,
    Title TEXT,
    Subtitle TEXT,
    Favorite INTEGER,
    IsUserCreated INTEGER,
    LastActivity DATETIME
);
CREATE INDEX IF NOT EXISTS Idx_PersonalRadio_PersonalRadioID ON PersonalRadio (PersonalRadioID);
CREATE INDEX IF NOT EXISTS Idx_PersonalRadio_PlaylistID ON PersonalRadio (PlaylistID);
CREATE INDEX IF NOT EXISTS Idx_PersonalRadio_Favorite ON PersonalRadio (Favorite);
CREATE INDEX IF NOT EXISTS Idx_PersonalRadio_IsUserCreated ON PersonalRadio (IsUserCreated);
CREATE INDEX IF NOT EXISTS Idx_PersonalRadio_LastActivity ON PersonalRadio (LastActivity);
INSERT INTO PersonalRadio (PlaylistID, Title, Subtitle, Favorite, IsUserCreated, LastActivity)
    SELECT MAX(PlaylistID), 'My Radio', '', 0, 1, 0 FROM Playlist;
CREATE TABLE PersonalRadioRadioSource (
    PersonalRadioRadioSourceID INTEGER PRIMARY KEY,
    PersonalRadioID INTEGER NOT NULL,
    RadioSourceID INTEGER,
    RadioSourceTypeID INTEGER
);
CREATE INDEX Idx_PersonalRadioRadioSource_PersonalRadioID ON PersonalRadioRadioSource (PersonalRadioID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceID ON PersonalRadioRadioSource (RadioSourceID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceTypeID ON PersonalRadioRadioSource (RadioSourceTypeID);
UPDATE Property SET IntValue=3 WHERE KeyName='DBVersion';
