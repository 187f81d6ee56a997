CREATE TABLE Property (
    KeyName TEXT PRIMARY KEY,
    IntValue INTEGER,
    StringValue TEXT,
    DoubleValue REAL
);
CREATE INDEX Idx_Property_KeyName ON Property (KeyName);
INSERT INTO Property (KeyName, IntValue) VALUES ('DBVersion', 25);

CREATE TABLE Genre (
    GenreID INTEGER PRIMARY KEY,
    ParentGenreID INTEGER DEFAULT 0,
    Name_en TEXT,
    Name_de TEXT,
    Important INTEGER DEFAULT 0
);

CREATE TABLE GenreImage (
    GenreImageID INTEGER NOT NULL,
    GenreID INTEGER NOT NULL,
    BigImagePortrait TEXT,
    BigImagePortraitUrl TEXT,
    BigImageLandscape TEXT,
    BigImageLandscapeUrl TEXT,
    ThumbImage TEXT,
    ThumbImageUrl TEXT,
    Attribution TEXT,
    AttributionUrl TEXT
);
CREATE INDEX Idx_GenreImage_GenreImageID ON GenreImage (GenreImageID);
CREATE INDEX Idx_GenreImage_GenreID ON GenreImage (GenreID);

CREATE TABLE Media (
    MediaID INTEGER PRIMARY KEY,
    Filename TEXT,
    FileSize INTEGER,
    StreamTag INTEGER,
    StreamInOffset INTEGER,
    PrimeOffset INTEGER,
    InOffset INTEGER,
    InSample INTEGER,
    OutOffset INTEGER,
    OutSample INTEGER,
    LengthInFrames INTEGER,
    SourceFeedName TEXT,
    SourceFeedHomepage TEXT,
    SourceFeedID INTEGER,
    ContentType TEXT,
    ArtistID INTEGER,
    Album TEXT,
    Title TEXT,
    Year INTEGER,
    TrackNumber INTEGER,
    TrackCount INTEGER,
    MusicBrainzAlbumID TEXT,
    MusicBrainzTitleID TEXT,
    SampleRate INTEGER,
    Pinned INTEGER DEFAULT 0,
    SyncedWithDropbox INTEGER DEFAULT 0,
    NeedsMusicBrainzSearch INTEGER DEFAULT 0,
    LastPlayed DATETIME
);
CREATE INDEX Idx_Media_Filename ON Media (Filename);

CREATE TABLE Playlist (
    PlaylistID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Name TEXT,
    UserStarted INTEGER DEFAULT 1,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT 0,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_Playlist_UserStarted ON Playlist (UserStarted);
CREATE INDEX Idx_Playlist_Favorite ON Playlist (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_Playlist_LastFeedActivity ON Playlist (LastFeedActivity);

CREATE TABLE PlaylistEntry (
    PlaylistEntryID INTEGER PRIMARY KEY,
    PlaylistID INTEGER NOT NULL,
    MediaID INTEGER,
    DropboxID INTEGER,
    Pos INTEGER NOT NULL,
    Created DATETIME NOT NULL
);
CREATE INDEX Idx_PlaylistEntry_PlaylistID ON PlaylistEntry (PlaylistID);
CREATE INDEX Idx_PlaylistEntry_MediaID ON PlaylistEntry (MediaID);
CREATE INDEX Idx_PlaylistEntry_DropboxID ON PlaylistEntry (DropboxID);
CREATE INDEX Idx_PlaylistEntry_Pos ON PlaylistEntry (Pos);
CREATE INDEX Idx_PlaylistEntry_Created ON PlaylistEntry (Created);

CREATE TABLE Dropbox (
    DropboxID INTEGER PRIMARY KEY,
    Path TEXT,
    Rev TEXT,
    Hash TEXT,
    Bytes INTEGER,
    IsDir INTEGER,
    MimeType TEXT,
    Modified TEXT,
    Root TEXT,
    IsDeleted INTEGER,
    IsChangedLocally INTEGER,
    LastPlayed DATETIME
);
CREATE INDEX Idx_Dropbox_Path ON Dropbox (Path);

CREATE TABLE Continet (
    ContinentID INTEGER PRIMARY KEY,
    Name TEXT NOT NULL
);

CREATE TABLE Country (
    CountyID INTEGER PRIMARY KEY,
    Name TEXT NOT NULL
);

CREATE TABLE Artist (
    ArtistID INTEGER PRIMARY KEY,
    MBID TEXT,
    FacebookID TEXT,
    FacebookLink TEXT,
    Name TEXT,
    ImageSearchPerformed INTEGER DEFAULT 0,
    StorageSize INTEGER
);
CREATE INDEX Idx_Artist_MBID ON Artist (MBID);
CREATE INDEX Idx_Artist_Name ON Artist (Name);

CREATE TABLE ArtistImage (
    ArtistImageID INTEGER PRIMARY KEY,
    ArtistID INTEGER NOT NULL,
    Filename TEXT NOT NULL
);
CREATE INDEX Idx_Artist_ArtistID ON ArtistImage (ArtistID);

CREATE TABLE Album (
    AlbumID INTEGER PRIMARY KEY,
    ArtistID INTEGER,
    MBID TEXT,
    Name TEXT,
    ShopUrl TEXT,
    AlbumArtSearchPerformed INTEGER DEFAULT 0,
    Year INTEGER DEFAULT 0
);
CREATE INDEX Idx_Album_ArtistID ON Album (ArtistID);
CREATE INDEX Idx_Album_MBID ON Album (MBID);
CREATE INDEX Idx_Album_Name ON Album (Name);

CREATE TABLE RadioSourceQueue (
    RadioSourceQueueEntryID INTEGER PRIMARY KEY,
    RadioSourceID INTEGER NOT NULL,
    RadioSourceTypeID INTEGER NOT NULL,
    MediaID INTEGER NOT NULL,
    Created DATETIME NOT NULL
);
CREATE INDEX Idx_RadioSourceQueue_RadioSourceID ON RadioSourceQueue (RadioSourceID);
CREATE INDEX Idx_RadioSourceQueue_RadioSourceTypeID ON RadioSourceQueue (RadioSourceTypeID);
CREATE INDEX Idx_RadioSourceQueue_MediaID ON RadioSourceQueue (MediaID);
CREATE INDEX Idx_RadioSourceQueue_Created ON RadioSourceQueue (Created);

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
    UserRecorded INTEGER DEFAULT 0,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT 0,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT,
    RecorderScriptingPlugin TEXT,
    RecorderScriptingPluginDefault TEXT
);
CREATE INDEX Idx_Radio_ServerID ON Radio (ServerID);
CREATE INDEX Idx_Radio_Active ON Radio (Active);
CREATE INDEX Idx_Radio_Disabled ON Radio (Disabled);
CREATE INDEX Idx_Radio_UserStarted ON Radio (UserStarted);
CREATE INDEX Idx_Radio_UserRecorded ON Radio (UserRecorded);
CREATE INDEX Idx_Radio_Favorite ON Radio (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_Radio_LastFeedActivity ON Radio (LastFeedActivity);
CREATE INDEX Idx_Radio_Format ON Radio (Format);
CREATE INDEX Idx_Radio_Bitrate ON Radio (Bitrate);

CREATE TABLE IF NOT EXISTS RadioGenre (
    RadioID INTEGER NOT NULL,
    GenreID INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS Idx_RadioGenre_RadioID ON RadioGenre (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioGenre_GenreID ON RadioGenre (GenreID);

CREATE TABLE IF NOT EXISTS RadioPlaylist (
    RadioPlaylistID INTEGER NOT NULL,
    RadioID INTEGER,
    Url TEXT,
    Bitrate INTEGER,
    Active INTEGER,
    Disabled INTEGER
);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_RadioID ON RadioPlaylist (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Bitrate ON RadioPlaylist (Bitrate);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Active ON RadioPlaylist (Active);
CREATE INDEX IF NOT EXISTS Idx_RadioPlaylist_Disabled ON RadioPlaylist (Disabled);

CREATE TABLE IF NOT EXISTS RadioStream (
    RadioStreamID INTEGER NOT NULL,
    RadioID INTEGER,
    Url TEXT,
    Active INTEGER,
    Disabled INTEGER,
    Cuttable INTEGER,
    Format INTEGER,
    Bitrate INTEGER,
    SplitpointCorrectionMethod INTEGER,
    SearchWindowLength INTEGER,
    SearchWindowOffset INGEGER,
    PrePadding INTEGER,
    PostPadding INTEGER,
    LoudnessAnalyzeWindowSize INTEGER,
    LoudnessFrameWindowSize INTEGER
);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_RadioID ON RadioStream (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_Active ON RadioStream (Active);
CREATE INDEX IF NOT EXISTS Idx_RadioStream_Disabled ON RadioStream (Disabled);

CREATE TABLE IF NOT EXISTS RadioLanguage (
    RadioID INTEGER NOT NULL,
    LanguageID INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS Idx_RadioLanguage_RadioID ON RadioLanguage (RadioID);
CREATE INDEX IF NOT EXISTS Idx_RadioLanguage_LanguageID ON RadioLanguage (LanguageID);

CREATE TABLE TrackSource (
    TrackSourceID INTEGER PRIMARY KEY,
    TypeID INTEGER NOT NULL,
    PlaylistID INTEGER NOT NULL,
    Title TEXT,
    Subtitle TEXT,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT 0,
    IsUserCreated INTEGER,
    LastActivity DATETIME
);
CREATE INDEX Idx_TrackSource_TypeID ON TrackSource (TypeID);
CREATE INDEX Idx_TrackSource_PlaylistID ON TrackSource (PlaylistID);
CREATE INDEX Idx_TrackSource_Favorite ON TrackSource (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_TrackSource_IsUserCreated ON TrackSource (IsUserCreated);
CREATE INDEX Idx_TrackSource_LastActivity ON TrackSource (LastActivity);

CREATE TABLE PersonalRadioRadioSource (
    PersonalRadioRadioSourceID INTEGER PRIMARY KEY,
    TrackSourceID INTEGER NOT NULL,
    RadioSourceID INTEGER,
    RadioSourceTypeID INTEGER
);
CREATE INDEX Idx_PersonalRadioRadioSource_TrackSourceID ON PersonalRadioRadioSource (TrackSourceID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceID ON PersonalRadioRadioSource (RadioSourceID);
CREATE INDEX Idx_PersonalRadioRadioSource_RadioSourceTypeID ON PersonalRadioRadioSource (RadioSourceTypeID);

CREATE TABLE ShoutcastRadio (
    YpID INTEGER,
    Name TEXT,
    Url TEXT,
    SongHistoryUrl TEXT,
    Homepage TEXT,
    ContentType TEXT,
    Bitrate INTEGER,
    Genre TEXT,
    ListenerCount INTEGER
);
CREATE INDEX Idx_ShoutcastRadio_YpID ON ShoutcastRadio (YpID);
CREATE INDEX Idx_ShoutcastRadio_Bitrate ON ShoutcastRadio (Bitrate);
CREATE INDEX Idx_ShoutcastRadio_ListenerCount ON ShoutcastRadio (ListenerCount);
CREATE INDEX Idx_ShoutcastRadio_Url ON ShoutcastRadio (Url);

CREATE TABLE PersonalRadio (
    PersonalRadioID INTEGER PRIMARY KEY,
    ServerID INTEGER,
    ServerLastChanged INTEGER,
    Name TEXT,
    Genres TEXT,
    UserStarted INTEGER DEFAULT 0,
    UserRecorded INTEGER DEFAULT 0,
    Favorite INTEGER,
    FavoriteSortOrder INTEGER DEFAULT 0,
    LastFeedActivity DATETIME,
    TrackSourceScriptingPlugin TEXT
);
CREATE INDEX Idx_PersonalRadio_ServerID ON PersonalRadio (ServerID);
CREATE INDEX Idx_PersonalRadio_UserStarted ON PersonalRadio (UserStarted);
CREATE INDEX Idx_PersonalRadio_UserRecorded ON PersonalRadio (UserRecorded);
CREATE INDEX Idx_PersonalRadio_Favorite ON PersonalRadio (Favorite, FavoriteSortOrder);
CREATE INDEX Idx_PersonalRadio_LastFeedActivity ON PersonalRadio (LastFeedActivity);

CREATE TABLE PersonalRadioFeed (
    PersonalRadioID INTEGER,
    FeedID INTEGER,
    FeedKind INTEGER
);
CREATE INDEX Idx_PersonalRadioFeed_PersonalRadioID ON PersonalRadioFeed (PersonalRadioID);
CREATE INDEX Idx_PersonalRadioFeed_SourceID ON PersonalRadioFeed (FeedID);
CREATE INDEX Idx_PersonalRadioFeed_SourceKind ON PersonalRadioFeed (FeedKind);

CREATE TABLE TrackList (
    TrackListID INTEGER PRIMARY KEY,
    TrackSourceID INTEGER NOT NULL,
    TrackSourceKind INTEGER NOT NULL,
    CurrentTrackRefID INTEGER NOT NULL,
    CurrentFrame INTEGER NOT NULL
);
CREATE INDEX Idx_TrackList_TrackSourceID ON TrackList (TrackSourceID);
CREATE INDEX Idx_TrackList_TrackSourceKind ON TrackList (TrackSourceKind);

CREATE TABLE TrackRef (
    TrackRefID INTEGER PRIMARY KEY,
    TrackListID INTEGER NOT NULL,
    TrackID INTEGER NOT NULL,
    TrackMediaID INTEGER NOT NULL,
    Pos INTEGER NOT NULL,
    Pinned INTEGER DEFAULT 0
);
CREATE INDEX Idx_TrackRef_TrackMediaID ON TrackRef (TrackMediaID);
CREATE INDEX Idx_TrackRef_Pinned ON TrackRef (Pinned);
CREATE INDEX Idx_TrackRef_TrackListIDForDeletion ON TrackRef (TrackListID, TrackID, TrackMediaID);
CREATE INDEX Idx_TrackRef_TrackListIDTrackMediaID ON TrackRef (TrackListID, TrackMediaID);
CREATE INDEX Idx_TrackRef_TrackID ON TrackRef (TrackID);
CREATE INDEX Idx_TrackRef_TrackListID ON TrackRef (TrackListID, Pos);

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
    Partial INTEGER DEFAULT 0,
    NoPartialTrackCheck INTEGER DEFAULT 1,
    NoTrackLengthCheck INTEGER DEFAULT 1,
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

BEGIN TRANSACTION;
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (1, 0, 'Alternative & Punk', 'Alternative & Punk', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (2, 0, 'Blues & Soul', 'Blues & Soul', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (3, 0, 'Classical', 'Klassik', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (4, 0, 'Classic Rock', 'Classic Rock', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (5, 0, 'Country', 'Country', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (6, 0, 'Children', 'Kinder', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (7, 0, 'Decades', 'Jahrzehnte', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (8, 0, 'Easy Listening', 'Easy Listening', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (9, 0, 'Electronic, Dance & Techno', 'Electronic, Dance & Techno', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (10, 0, 'Folk', 'Folk', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (11, 0, 'World Music', 'Weltmusik', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (12, 0, 'Jazz', 'Jazz', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (13, 0, 'Latin', 'Latin', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (14, 0, 'Oldies', 'Oldies', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (15, 0, 'Pop', 'Pop', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (16, 0, 'Rap & Hip-Hop', 'Rap & Hip-Hop', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (17, 0, 'Religious', 'Religiös', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (18, 0, 'Reggae', 'Reggae', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (19, 0, 'Soundtracks', 'Soundtracks', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (20, 0, 'Rock & Metal', 'Rock & Metal', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (21, 0, 'R & B', 'R&B', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (22, 0, 'Top 40', 'Top 40', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (23, 0, 'Talk, Comedy & Drama', 'Talk, Comedy & Drama', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (24, 0, 'News', 'Nachrichten', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (25, 0, 'Vollprogramme', 'Vollprogramme', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (26, 7, '70s', '70s', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (27, 7, '60s', '60s', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (28, 7, '50s', '50s', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (29, 7, '40s', '40s', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (30, 7, '80s', '80s', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (31, 7, '90s', '90s', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (32, 7, '00', '00', 1);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (100, 0, 'Holiday & Seasonal', 'Holiday & Seasonal', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (101, 0, 'Live', 'Live', 0);
INSERT INTO Genre (GenreID, ParentGenreID, Name_en, Name_de, Important) VALUES (102, 0, 'J-Pop & K-Pop', 'J-Pop & K-Pop', 0);
COMMIT TRANSACTION;
