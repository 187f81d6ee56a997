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
    SourceFeedName TEXT,
    SourceFeedHomepage TEXT,
    Created DATETIME NOT NULL,
    Comment TEXT
);
CREATE INDEX Idx_TrackMedia_TrackID ON TrackMedia (TrackID);
CREATE INDEX Idx_TrackMedia_Created ON TrackMedia (Created);
INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, SourceFeedHomepage, Created, Comment)
    SELECT t.TrackMediaID, t.TrackID, t.Filename, t.ContentType, t.StreamTag, t.StreamInOffset, t.PrimeOffset, t.InOffset, t.InSample, t.OutOffset, t.OutSample, t.NumberOfChannels, t.SampleRate, t.LengthInFrames, t.FileSize, t.Trimmed, t.Played, t.SourceFeedID, t.SourceFeedKind, r.Name, r.Homepage, t.Created, t.Comment
    FROM temp_trackmedia t LEFT JOIN Radio r ON r.RadioID = t.SourceFeedID;
DROP TABLE temp_trackmedia;
UPDATE Property SET IntValue=12 WHERE KeyName='DBVersion';
