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
    ShopUrl TEXT
);
CREATE INDEX Idx_Track_Title ON Track (Title);
CREATE INDEX Idx_Track_ArtistID ON Track (ArtistID);
INSERT INTO Track (TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID)
    SELECT TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID
    FROM temp_track;
DROP TABLE temp_track;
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
    Created DATETIME NOT NULL,
    Comment TEXT
);
CREATE INDEX Idx_TrackMedia_TrackID ON TrackMedia (TrackID);
CREATE INDEX Idx_TrackMedia_Created ON TrackMedia (Created);
INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Trimmed, Played, SourceFeedID, SourceFeedKind, Created)
    SELECT TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Trimmed, Played, SourceFeedID, SourceFeedKind, Created
    FROM temp_trackmedia;
DROP TABLE temp_trackmedia;
UPDATE Property SET IntValue=10 WHERE KeyName='DBVersion';
