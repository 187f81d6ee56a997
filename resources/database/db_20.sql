UPDATE Album SET AlbumArtSearchPerformed = 0;
UPDATE Track SET MetadataSearchPerformed = 0;
UPDATE Property SET IntValue=20 WHERE KeyName='DBVersion';
