-- The example database "DataExample/mdb/Lab.mdb": two small tables of laboratory samples
-- on which comparisons, transfers and validations can be tried. LAB_SAMPLE_ARCHIVE lacks
-- two samples of LAB_SAMPLE, holds one that LAB_SAMPLE lacks, and differs in one result.

PRAGMA user_version = 1;

CREATE TABLE LAB_SAMPLE (
    SAMPLE_ID   INTEGER PRIMARY KEY,
    SAMPLE_NAME VARCHAR(50) NOT NULL,
    TAKEN_AT    DATETIME NOT NULL,
    RESULT      DOUBLE
);

CREATE TABLE LAB_SAMPLE_ARCHIVE (
    SAMPLE_ID   INTEGER PRIMARY KEY,
    SAMPLE_NAME VARCHAR(50) NOT NULL,
    TAKEN_AT    DATETIME NOT NULL,
    RESULT      DOUBLE
);

INSERT INTO LAB_SAMPLE (SAMPLE_ID, SAMPLE_NAME, TAKEN_AT, RESULT) VALUES
    (1, 'Calcium', '2024-03-04 09:15:00', 2.41),
    (2, 'Sodium', '2024-03-04 09:20:00', 140.5),
    (3, 'Potassium', '2024-03-05 10:05:00', 4.2),
    (4, 'Glucose', '2024-03-05 10:30:00', 5.6),
    (5, 'Creatinine', '2024-03-06 08:45:00', NULL);

INSERT INTO LAB_SAMPLE_ARCHIVE (SAMPLE_ID, SAMPLE_NAME, TAKEN_AT, RESULT) VALUES
    (1, 'Calcium', '2024-03-04 09:15:00', 2.41),
    (2, 'Sodium', '2024-03-04 09:20:00', 138.0),
    (3, 'Potassium', '2024-03-05 10:05:00', 4.2),
    (6, 'Urea', '2024-03-07 11:00:00', 6.1);
