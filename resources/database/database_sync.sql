CREATE TABLE Property (KeyName TEXT PRIMARY KEY, IntValue INTEGER, StringValue TEXT, DoubleValue REAL);
INSERT INTO Property (KeyName, IntValue) VALUES ('DBVersion', 1);
CREATE TABLE UserActivity (
    UserActivityID INTEGER PRIMARY KEY,
    ActivityTypeID INTEGER NOT NULL,
    Timestamp DATETIME NOT NULL,
    FeedTypeID INTEGER,
    FeedID INTEGER,
    TitleMBID TEXT,
    TitleLengthInSeconds INTEGER,
    TitleArtist TEXT,
    TitleName TEXT,
    SharedTypeID INTEGER,
    InTransfer INTEGER
);
CREATE TABLE Activity (ActivityID INTEGER PRIMARY KEY, Timestamp DATETIME NOT NULL, Data TEXT NOT NULL);
CREATE TABLE VoteTrack (
    VoteTrackID INTEGER PRIMARY KEY,
    Artist TEXT NOT NULL,
    Title TEXT NOT NULL,
    LovedTimestamp DATETIME,
    BannedTimestamp DATETIME,
    Version INTEGER NOT NULL
);
CREATE INDEX Idx_VoteTrack_Artist ON VoteTrack (Artist);
CREATE INDEX Idx_VoteTrack_Title ON VoteTrack (Title);
CREATE INDEX Idx_VoteTrack_Version ON VoteTrack (Version);
CREATE TABLE Log (LogID INTEGER PRIMARY KEY, CategoryID INTEGER NOT NULL, Timestamp DATETIME NOT NULL,
    MessageTypeID INTEGER NOT NULL, Source TEXT, Message TEXT, MessageData TEXT);
CREATE INDEX Idx_Log_Timestamp ON Log (Timestamp);
CREATE INDEX Idx_Log_Category ON Log (CategoryID, Timestamp);
