CREATE TABLE temp_radio AS SELECT * FROM Radio;
DROP INDEX Idx_Radio_RadioID;
DROP INDEX Idx_Radio_Favorite;
DROP INDEX Idx_Radio_LastFeedActivity;
DROP INDEX Idx_Radio_Active;
DROP INDEX Idx_Radio_Disabled;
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
    ProvidesMetadata INTEGER,
    Homepage TEXT,
    Bitrate INTEGER,
    Favorite INTEGER,
    LastFeedActivity DATETIME
);
CREATE INDEX Idx_Radio_RadioID ON Radio (RadioID);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
INSERT INTO Radio (RadioID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, Homepage, Bitrate, Favorite, LastFeedActivity)
    SELECT RadioID, LogoSmall, Name, Genres, Description, Active, Disabled, Cuttable, Homepage, Bitrate, Favorite, LastFeedActivity
    FROM temp_radio;
DROP TABLE temp_radio;
UPDATE Property SET IntValue=6 WHERE KeyName='DBVersion';
