UPDATE Property SET IntValue=5 WHERE KeyName='MinimumRemainingStorage';
UPDATE Property SET IntValue=7 WHERE KeyName='DBVersion';
