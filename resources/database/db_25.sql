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
    Genre INTEGER,
    Rating INTEGER,
    ShopUrl TEXT,
    AlreadyExported INTEGER DEFAULT 0,
    MetadataSearchPerformed INTEGER DEFAULT 0
);
CREATE INDEX Idx_Track_Title ON Track (Title);
CREATE INDEX Idx_Track_ArtistID ON Track (ArtistID);
INSERT INTO Track (TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID, ShopUrl, AlreadyExported, MetadataSearchPerformed)
    SELECT TrackID, Title, TrackNumber, MBID, ArtistID, AlbumID, ShopUrl, AlreadyExported, MetadataSearchPerformed
    FROM temp_track;
DROP TABLE temp_track;
UPDATE Property SET IntValue=25 WHERE KeyName='DBVersion';
