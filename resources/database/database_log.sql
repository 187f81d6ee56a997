CREATE TABLE Property (KeyName TEXT PRIMARY KEY, IntValue INTEGER, StringValue TEXT, DoubleValue REAL);
INSERT INTO Property (KeyName, IntValue) VALUES ('DBVersion', 1);
CREATE TABLE Log (LogID INTEGER PRIMARY KEY, CategoryID INTEGER NOT NULL, Timestamp DATETIME NOT NULL,
    MessageTypeID INTEGER NOT NULL, Source TEXT, Message TEXT, MessageData TEXT);
CREATE INDEX Idx_Log_Timestamp ON Log (Timestamp);
CREATE INDEX Idx_Log_Category ON Log (CategoryID, Timestamp);
