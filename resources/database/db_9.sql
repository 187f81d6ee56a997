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
    Cuttable INTEGER,
    ProvidesMetadata INTEGER,
    Homepage TEXT,
    Format INTEGER,
    Bitrate INTEGER,
    UserStarted INTEGER DEFAULT 0,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
CREATE INDEX Idx_Radio_ServerID ON Radio (ServerID);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
CREATE INDEX Idx_Radio_UserStarted ON Radio (UserStarted);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Format ON Radio (Format);
CREATE INDEX Idx_Radio_Bitrate ON Radio (Bitrate);
INSERT INTO Radio (RadioID, ServerID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, ProvidesMetadata, Homepage, Format, Bitrate, UserStarted, Favorite, LastFeedActivity)
    SELECT RadioID, ServerID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, ProvidesMetadata, Homepage, 1, Bitrate, UserStarted, Favorite, LastFeedActivity
    FROM temp_radio;
DROP TABLE temp_radio;
UPDATE Property SET IntValue=786432000 WHERE KeyName='MinimumRemainingStorage';
UPDATE Property SET IntValue=9 WHERE KeyName='DBVersion';
