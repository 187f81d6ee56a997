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
    LogoBackgroundColor TEXT,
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
DROP INDEX IF EXISTS Idx_TrackRef_Pos;
DROP INDEX IF EXISTS Idx_TrackRef_TrackMediaID;
DROP INDEX IF EXISTS Idx_TrackRef_Pinned;
DROP INDEX IF EXISTS Idx_TrackRef_TrackListIDForDeletion;
DROP INDEX IF EXISTS Idx_TrackRef_TrackListIDTrackMediaID;
DROP INDEX IF EXISTS Idx_TrackRef_TrackID;
DROP INDEX IF EXISTS Idx_TrackRef_TrackListID;
CREATE INDEX Idx_TrackRef_TrackMediaID ON TrackRef (TrackMediaID);
CREATE INDEX Idx_TrackRef_Pinned ON TrackRef (Pinned);
CREATE INDEX Idx_TrackRef_TrackListIDForDeletion ON TrackRef (TrackListID, TrackID, TrackMediaID);
CREATE INDEX Idx_TrackRef_TrackListIDTrackMediaID ON TrackRef (TrackListID, TrackMediaID);
CREATE INDEX Idx_TrackRef_TrackID ON TrackRef (TrackID);
CREATE INDEX Idx_TrackRef_TrackListID ON TrackRef (TrackListID, Pos);
UPDATE Property SET IntValue=19 WHERE KeyName='DBVersion';
