DROP TABLE IF EXISTS temp_trackmedia;
CREATE TABLE temp_trackmedia AS SELECT * FROM TrackMedia;
DROP INDEX IF EXISTS Idx_TrackMedia_TrackID;
DROP INDEX IF EXISTS Idx_TrackMedia_Created;
DROP TABLE TrackMedia;
CREATE TABLE TrackMedia (
    TrackMediaID INTEGER PRIMARY KEY,
    TrackID INTEGER,
    Filename TEXT NOT NULL,
    ContentType TEXT NOT NULL,
    StreamTag INTEGER,
    StreamInOffset INTEGER,
    PrimeOffset INTEGER,
    InOffset INTEGER,
    InSample INTEGER,
    OutOffset INTEGER,
    OutSample INTEGER,
    NumberOfChannels INTEGER,
    SampleRate INTEGER,
    LengthInFrames INTEGER,
    FileSize INTEGER,
    Trimmed INTEGER DEFAULT 0,
    Played INTEGER DEFAULT 0,
    SourceFeedID INTEGER NOT NULL,
    SourceFeedKind INTEGER NOT NULL,
    Created DATETIME NOT NULL
);
CREATE INDEX Idx_TrackMedia_TrackID ON TrackMedia (TrackID);
CREATE INDEX Idx_TrackMedia_Created ON TrackMedia (Created);
INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, SourceFeedID, SourceFeedKind, Created)
    SELECT TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, SourceFeedID, SourceFeedKind, Created
    FROM temp_trackmedia;
DROP TABLE temp_trackmedia;
CREATE TABLE IF NOT EXISTS PersonalRadio (
    PersonalRadioID INTEGER PRIMARY KEY,
    Name TEXT,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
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
    LastFeedActivity DATETIME
);
CREATE INDEX Idx_PersonalRadio_ServerID ON PersonalRadio (ServerID);
CREATE INDEX Idx_PersonalRadio_UserStarted ON PersonalRadio (UserStarted);
CREATE INDEX Idx_PersonalRadio_Favorite ON PersonalRadio (Favorite);
CREATE INDEX Idx_PersonalRadio_LastFeedActivity ON PersonalRadio (LastFeedActivity);
INSERT INTO PersonalRadio (PersonalRadioID, Name, UserStarted, Favorite, LastFeedActivity)
    SELECT PersonalRadioID, Name, 1, Favorite, LastFeedActivity
    FROM temp_personalradio;
DROP TABLE temp_personalradio;
DROP TABLE IF EXISTS temp_radio;
CREATE TABLE temp_radio AS SELECT * FROM Radio;
DROP INDEX IF EXISTS Idx_Radio_RadioID;
DROP INDEX IF EXISTS Idx_Radio_Favorite;
DROP INDEX IF EXISTS Idx_Radio_LastFeedActivity;
DROP INDEX IF EXISTS Idx_Radio_Active;
DROP INDEX IF EXISTS Idx_Radio_Disabled;
DROP INDEX IF EXISTS Idx_Radio_ServerID;
DROP INDEX IF EXISTS Idx_Radio_UserStarted;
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
    Cuttable INTEGER,
    ProvidesMetadata INTEGER,
    Homepage TEXT,
    Bitrate INTEGER,
    UserStarted INTEGER,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
CREATE INDEX Idx_Radio_ServerID ON Radio (ServerID);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
CREATE INDEX Idx_Radio_UserStarted ON Radio (UserStarted);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
INSERT INTO Radio (RadioID, ServerID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, ProvidesMetadata, Homepage, Bitrate, UserStarted, Favorite, LastFeedActivity)
    SELECT RadioID, RadioID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, ProvidesMetadata, Homepage, Bitrate, 0, Favorite, LastFeedActivity
    FROM temp_radio;
DROP TABLE temp_radio;
UPDATE Radio SET UserStarted = 1 WHERE LastFeedActivity > 0 OR Favorite = 1;
DROP TABLE IF EXISTS temp_playlist;
CREATE TABLE temp_playlist AS SELECT * FROM Playlist;
DROP INDEX IF EXISTS Idx_Playlist_CurrentEntryID;
DROP INDEX IF EXISTS Idx_Playlist_UserStarted;
DROP INDEX IF EXISTS Idx_Playlist_Favorite;
DROP INDEX IF EXISTS Idx_Playlist_LastFeedActivity;
DROP TABLE Playlist;
CREATE TABLE Playlist (
    PlaylistID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    Name TEXT,
    UserStarted INTEGER DEFAULT 0,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
CREATE INDEX Idx_Playlist_UserStarted ON Playlist (UserStarted);
CREATE INDEX Idx_Playlist_Favorite ON Playlist (Favorite);
CREATE INDEX Idx_Playlist_LastFeedActivity ON Playlist (LastFeedActivity);
INSERT INTO Playlist (PlaylistID, Name, UserStarted, Favorite, LastFeedActivity)
    SELECT PlaylistID, Name, 1, Favorite, LastFeedActivity
    FROM temp_playlist;
DROP TABLE temp_playlist;
UPDATE Property SET IntValue=0 WHERE KeyName='TrackFirstVisitTimestamp';
UPDATE Property SET IntValue=0 WHERE KeyName='TrackLastVisitTimestamp';
UPDATE Property SET IntValue=8 WHERE KeyName='DBVersion';
