CREATE TABLE TrackSource (
    TrackSourceID INTEGER PRIMARY KEY,
    TypeID INTEGER NOT NULL,
    PlaylistID INTEGER NOT NULL,
    Title TEXT,
    Subtitle TEXT,
    Favorite INTEGER,
    IsUserCreated INTEGER,
    LastActivity DATETIME
);
CREATE INDEX Idx_TrackSource_TypeID ON TrackSource (TypeID);
CREATE INDEX Idx_TrackSource_PlaylistID ON TrackSource (PlaylistID);
CREATE INDEX Idx_TrackSource_Favorite ON TrackSource (Favorite);
CREATE INDEX Idx_TrackSource_IsUserCreated ON TrackSource (IsUserCreated);
CREATE INDEX Idx_TrackSource_LastActivity ON TrackSource (LastActivity);
INSERT INTO TrackSource (TrackSourceID, TypeID, PlaylistID, Title, Subtitle, Favorite, IsUserCreated, LastActivity)
    SELECT PersonalRadioID, 0, PlaylistID, Title, Subtitle, Favorite, IsUserCreated, LastActivity FROM PersonalRadio;
DROP INDEX Idx_PersonalRadio_PersonalRadioID;
DROP INDEX Idx_PersonalRadio_PlaylistID;
DROP INDEX Idx_PersonalRadio_Favorite;
DROP INDEX Idx_PersonalRadio_IsUserCreated;
DROP INDEX Idx_PersonalRadio_LastActivity;
DROP TABLE PersonalRadio;
CREATE TABLE temp_personalradioradiosource AS SELECT * FROM PersonalRadioRadioSource;
DROP INDEX Idx_PersonalRadioRadioSource_PersonalRadioID;
DROP INDEX Idx_PersonalRadioRadioSource_RadioSourceID;
DROP INDEX Idx_PersonalRadioRadioSource_RadioSourceTypeID;
DROP TABLE PersonalRadioRadioSource;
CREATE TABLE PersonalRadioRadioSource (
    PersonalRadioRadioSourceID INTEGER PRIMARY KEY,
    TrackSourceID INTEGER NOT NULL,
    RadioSourceID INTEGER,
    RadioSourceTypeID INTEGER
);
CREATE INDEX Idx_PersonalRadioRadioSource_TrackSourceID ON PersonalRadioRadioSource (TrackSourceID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceID ON PersonalRadioRadioSource (RadioSourceID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceTypeID ON PersonalRadioRadioSource (RadioSourceTypeID);
INSERT INTO PersonalRadioRadioSource (PersonalRadioRadioSourceID, TrackSourceID, RadioSourceID, RadioSourceTypeID)
    SELECT PersonalRadioRadioSourceID, PersonalRadioID, RadioSourceID, RadioSourceTypeID
    FROM temp_personalradioradiosource;
DROP TABLE temp_personalradioradiosource;
UPDATE Property SET StringValue='CurrentPersonalRadioID' WHERE KeyName='CurrentTrackSourceID';
UPDATE Property SET IntValue=4 WHERE KeyName='DBVersion';
