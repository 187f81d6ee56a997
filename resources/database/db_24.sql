DROP TABLE IF EXISTS temp_radio;
CREATE TABLE temp_radio AS SELECT * FROM Radio;
DROP INDEX IF EXISTS Idx_Radio_ServerID;
DROP INDEX IF EXISTS Idx_Radio_Active;
DROP INDEX IF EXISTS Idx_Radio_Disabled;
DROP INDEX IF EXISTS Idx_Radio_UserStarted;
DROP INDEX IF EXISTS Idx_Radio_UserRecorded;
DROP INDEX IF EXISTS Idx_Radio_Favorite;
DROP INDEX IF EXISTS Idx_Radio_LastFeedActivity;
DROP INDEX IF EXISTS Idx_Radio_Format;
DROP INDEX IF EXISTS Idx_Radio_Bitrate;
DROP TABLE Radio;
CREATE TABLE Radio (
    RadioID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Logo TEXT,
    LogoRendered TEXT,
    LogoInfo TEXT,
    Name TEXT NOT NULL,
    Genres TEXT,
    Description TEXT,
    Active INTEGER,
    Disabled INTEGER,
    ProvidesMetadata INTEGER,
    ArtistTitleMetadataInverted INTEGER DEFAULT 0,
    PreferedPlayMode INTEGER DEFAULT 0,
    Homepage TEXT,
    City TEXT,
    CountryID INTEGER,
    Format INTEGER,
    Bitrate INTEGER,
    UserStarted INTEGER DEFAULT 0,
    UserRecorded INTEGER DEFAULT 0,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT -1,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT,
    RecorderScriptingPlugin TEXT,
    RecorderScriptingPluginDefault TEXT
);
CREATE INDEX Idx_Radio_ServerID ON Radio (ServerID);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
CREATE INDEX Idx_Radio_UserStarted ON Radio (UserStarted);
CREATE INDEX Idx_Radio_UserRecorded ON Radio (UserRecorded);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Format ON Radio (Format);
CREATE INDEX Idx_Radio_Bitrate ON Radio (Bitrate);
INSERT INTO Radio (RadioID, ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, City, CountryID, Format, Bitrate, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault)
    SELECT RadioID, ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, City, CountryID, Format, Bitrate, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault
    FROM temp_radio;
DROP TABLE temp_radio;
DROP TABLE IF EXISTS temp_personalradio;
CREATE TABLE temp_personalradio AS SELECT * FROM PersonalRadio;
DROP INDEX IF EXISTS Idx_PersonalRadio_ServerID;
DROP INDEX IF EXISTS Idx_PersonalRadio_UserStarted;
DROP INDEX IF EXISTS Idx_PersonalRadio_UserRecorded;
DROP INDEX IF EXISTS Idx_PersonalRadio_Favorite;
DROP INDEX IF EXISTS Idx_PersonalRadio_LastFeedActivity;
DROP TABLE PersonalRadio;
CREATE TABLE PersonalRadio (
    PersonalRadioID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Name TEXT,
    Genres TEXT,
    UserStarted INTEGER DEFAULT 0,
    UserRecorded INTEGER DEFAULT 0,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT -1,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_PersonalRadio_ServerID ON PersonalRadio (ServerID);
CREATE INDEX Idx_PersonalRadio_UserStarted ON PersonalRadio (UserStarted);
CREATE INDEX Idx_PersonalRadio_UserRecorded ON PersonalRadio (UserRecorded);
CREATE INDEX Idx_PersonalRadio_Favorite ON PersonalRadio (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_PersonalRadio_LastFeedActivity ON PersonalRadio (LastFeedActivity);
INSERT INTO PersonalRadio (PersonalRadioID, ServerID, ServerLastChanged, Name, Genres, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin)
    SELECT PersonalRadioID, ServerID, ServerLastChanged, Name, Genres, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin
    FROM temp_personalradio;
DROP TABLE temp_personalradio;
DROP TABLE IF EXISTS temp_trackmedia;
CREATE TABLE temp_trackmedia AS SELECT * FROM TrackMedia;
DROP INDEX Idx_TrackMedia_TrackID;
DROP INDEX Idx_TrackMedia_Created;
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
    Partial INTEGER DEFAULT 0,
    NoPartialTrackCheck INTEGER DEFAULT 1,
    NoTrackLengthCheck INTEGER DEFAULT 1,
    Trimmed INTEGER DEFAULT 0,
    Played INTEGER DEFAULT 0,
    SourceFeedID INTEGER NOT NULL,
    SourceFeedKind INTEGER NOT NULL,
    SourceFeedName TEXT,
    SourceFeedHomepage TEXT,
    Created DATETIME NOT NULL,
    Comment TEXT
);
CREATE INDEX Idx_TrackMedia_TrackID ON TrackMedia (TrackID);
CREATE INDEX Idx_TrackMedia_Created ON TrackMedia (Created);
INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Partial, NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment)
    SELECT TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, 0, NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment
    FROM temp_trackmedia;
DROP TABLE temp_trackmedia;
UPDATE Property SET IntValue=24 WHERE KeyName='DBVersion';
