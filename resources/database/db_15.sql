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
    NoPartialTrackCheck DEFAULT 1,
    NoTrackLengthCheck DEFAULT 1,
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
INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment)
    SELECT TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, 1, 1, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment
    FROM temp_trackmedia;
DROP TABLE temp_trackmedia;
UPDATE Property SET IntValue=25 WHERE KeyName='RadioListsLength';
UPDATE Property SET IntValue=15 WHERE KeyName='DBVersion';
