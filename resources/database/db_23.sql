CREATE TABLE IF NOT EXISTS RadioLanguage (
    RadioID INTEGER NOT NULL,
    LanguageID INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS Idx_RadioLanguage_RadioID ON RadioLanguage (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioLanguage_LanguageID ON RadioLanguage (LanguageID);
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
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Format ON Radio (Format);
CREATE INDEX Idx_Radio_Bitrate ON Radio (Bitrate);
INSERT INTO Radio (RadioID, ServerID, ServerLastChanged, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault)
    SELECT RadioID, ServerID, ServerLastChanged, Name, Genres, Description, Active, Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, Format, Bitrate, UserStarted, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, RecorderScriptingPlugin, RecorderScriptingPluginDefault
    FROM temp_radio;
DROP TABLE temp_radio;
UPDATE Track SET MetadataSearchPerformed = 0;
UPDATE Album SET AlbumArtSearchPerformed = 0;
UPDATE Property SET IntValue=23 WHERE KeyName='DBVersion';
