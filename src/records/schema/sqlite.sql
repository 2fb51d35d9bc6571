-- The production database "duzezerezudu" for SQLite (one workstation, the demo, tests).
-- Load into a new file:  sqlite3 duzezerezudu.sqlite < sqlite.sql
--
-- Keys are assigned by the engine and rise with every insert (AUTOINCREMENT never
-- reuses one); operation.date_operation is stamped at insert with the local time, as
-- ISO text like the date-times the program writes. Boolean columns hold 0 or 1. The
-- statements read meters through "electrometer", a view of the meter table
-- duzezerezudu. Foreign keys are checked when the connection enables them, which the
-- program does.

CREATE TABLE duzezerezudu (
    electro_id  INTEGER PRIMARY KEY AUTOINCREMENT,
    number      INTEGER NOT NULL,
    type_id     INTEGER NOT NULL,
    CONSTRAINT duzezerezudu_number_per_type UNIQUE (type_id, number)
);

CREATE VIEW electrometer AS
    SELECT electro_id, number, type_id FROM duzezerezudu;

CREATE TABLE computer (
    computer_id INTEGER PRIMARY KEY AUTOINCREMENT,
    name        TEXT NOT NULL CONSTRAINT computer_name_unique UNIQUE
);

CREATE TABLE operator (
    person_id   INTEGER PRIMARY KEY AUTOINCREMENT,
    login       TEXT NOT NULL,
    operating   INTEGER NOT NULL DEFAULT 1 CHECK (operating IN (0, 1))
);
CREATE UNIQUE INDEX operator_active_login ON operator (login) WHERE operating = 1;

CREATE TABLE plant (
    plant_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    computer_id INTEGER NOT NULL REFERENCES computer (computer_id),
    type_id     INTEGER NOT NULL,
    port        TEXT,
    name        TEXT
);
CREATE INDEX plant_computer ON plant (computer_id, type_id);

CREATE TABLE operation (
    operation_id   INTEGER PRIMARY KEY AUTOINCREMENT,
    type_id        INTEGER NOT NULL,
    electro_id     INTEGER NOT NULL REFERENCES duzezerezudu (electro_id),
    plant_id       INTEGER NOT NULL REFERENCES plant (plant_id),
    person_id      INTEGER NOT NULL REFERENCES operator (person_id),
    success        INTEGER NOT NULL DEFAULT 1 CHECK (success IN (0, 1)),
    date_operation TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);
CREATE INDEX operation_plant ON operation (plant_id, operation_id);
CREATE INDEX operation_meter ON operation (electro_id, type_id, date_operation);

CREATE TABLE set_lentar_dm (
    operation_id INTEGER PRIMARY KEY REFERENCES operation (operation_id),
    version      TEXT,
    turn_on      INTEGER,
    date_time    TEXT,
    summer       INTEGER CHECK (summer IN (0, 1)),
    correct      INTEGER CHECK (correct BETWEEN -31 AND 31),
    password     TEXT,
    t_1_1        REAL,
    t_1_c        REAL,
    t_2_1        REAL,
    t_2_c        REAL,
    t_3_1        REAL,
    t_3_c        REAL,
    zone_0       INTEGER,
    time_0       TEXT,
    zone_1       INTEGER,
    time_1       TEXT,
    zone_2       INTEGER,
    time_2       TEXT,
    zone_3       INTEGER,
    time_3       TEXT,
    zone_4       INTEGER,
    time_4       TEXT,
    zone_5       INTEGER,
    time_5       TEXT,
    ncorrect     INTEGER,
    indicator    INTEGER,
    secperday    REAL,
    count_day    INTEGER,
    count_hour   INTEGER
);

CREATE TABLE set_dm (
    operation_id INTEGER PRIMARY KEY REFERENCES operation (operation_id),
    version      TEXT,
    plm_group    INTEGER CHECK (plm_group BETWEEN 1 AND 100),
    plm_address  INTEGER CHECK (plm_address BETWEEN 1 AND 100),
    plm_number   INTEGER
);
-- A meter number is given to one meter only: a second workstation that checked the
-- number at the same moment as the first is refused here.
CREATE UNIQUE INDEX set_dm_number ON set_dm (plm_number);

CREATE TABLE spoilage (
    spoilage_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    type_id        INTEGER NOT NULL,
    electro_id     INTEGER NOT NULL REFERENCES duzezerezudu (electro_id),
    person_id      INTEGER NOT NULL REFERENCES operator (person_id),
    code           TEXT NOT NULL,
    operation_id   INTEGER NOT NULL REFERENCES operation (operation_id),
    date_spoilage  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);
CREATE INDEX spoilage_code ON spoilage (code);
