CREATE TABLE Activity (
    ActivityID INTEGER PRIMARY KEY,
    Timestamp DATETIME NOT NULL,
    Data TEXT NOT NULL
);
CREATE INDEX Idx_Activity_Timestamp ON Activity (Timestamp);
UPDATE Property SET IntValue=5 WHERE KeyName='DBVersion';
