CREATE INDEX IF NOT EXISTS Idx_Property_KeyName ON Property (KeyName);
UPDATE Genre SET Name_de='Jahrzehnte' WHERE GenreID=7;
UPDATE Genre SET Name_de='Religiös' WHERE GenreID=17;
UPDATE Property SET IntValue=16 WHERE KeyName='DBVersion';
