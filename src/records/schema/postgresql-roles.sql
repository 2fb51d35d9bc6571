-- Roles of the production database "duzezerezudu" for PostgreSQL, after postgresql.sql.
-- Run as a superuser (or the database owner with CREATEROLE):
--   lentar-db roles     or     psql -d duzezerezudu -v ON_ERROR_STOP=1 -f postgresql-roles.sql
-- It may be run again; it changes nothing that is already as it should be.
--
-- lentar_owner        owns the tables: administration (lentar-db, schema changes,
--                     corrections). Log in as a member of it, never from a workstation.
-- lentar_workstation  what a workstation does and nothing more: reads the reference
--                     tables, records programmings and rejects, and marks an operation
--                     unsuccessful when a reject is recorded. It cannot delete or change
--                     what is recorded, nor touch the reference tables.
-- Both are group roles without a login; each workstation logs in with a role of its own:
--   CREATE ROLE line3 LOGIN IN ROLE lentar_workstation;  \password line3

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lentar_owner') THEN
        CREATE ROLE lentar_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'lentar_workstation') THEN
        CREATE ROLE lentar_workstation NOLOGIN;
    END IF;
END
$$;

-- Nobody creates objects next to the tables but their owner.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO lentar_workstation;

ALTER TABLE duzezerezudu OWNER TO lentar_owner;
ALTER VIEW electrometer OWNER TO lentar_owner;
ALTER TABLE computer OWNER TO lentar_owner;
ALTER TABLE operator OWNER TO lentar_owner;
ALTER TABLE plant OWNER TO lentar_owner;
ALTER TABLE operation OWNER TO lentar_owner;
ALTER TABLE set_lentar_dm OWNER TO lentar_owner;
ALTER TABLE set_dm OWNER TO lentar_owner;
ALTER TABLE spoilage OWNER TO lentar_owner;

REVOKE ALL ON duzezerezudu, electrometer, computer, operator, plant, operation, set_lentar_dm, set_dm, spoilage
    FROM PUBLIC, lentar_workstation;

-- The workstation, its operator and plant, the registered meter numbers.
GRANT SELECT ON duzezerezudu, electrometer, computer, operator, plant TO lentar_workstation;
-- A programming: its operation, settings row and modem row; read back for the restore at
-- start-up, the clock drift, "+" and the duplicate-number check.
GRANT SELECT, INSERT ON operation, set_lentar_dm, set_dm TO lentar_workstation;
-- A reject: its row, and the reject codes used before.
GRANT SELECT, INSERT ON spoilage TO lentar_workstation;
-- A reject marks the day's programming of the meter unsuccessful: this one column, and
-- only to 0 (the policies below).
GRANT UPDATE (success) ON operation TO lentar_workstation;

-- The keys the server gives new operations and rejects (identity columns need no
-- grant; a key drawn from a sequence of its own does).
DO $$
DECLARE
    key_sequence text;
BEGIN
    FOREACH key_sequence IN ARRAY ARRAY[pg_get_serial_sequence('operation', 'operation_id'),
                                        pg_get_serial_sequence('spoilage', 'spoilage_id')]
    LOOP
        IF key_sequence IS NOT NULL THEN
            EXECUTE format('GRANT USAGE ON SEQUENCE %s TO lentar_workstation', key_sequence);
        END IF;
    END LOOP;
END
$$;

-- A workstation may set an operation's success to 0, never back to 1. Every other role
-- keeps what its grants give it (the first policy lets every row through); the owner
-- is not bound by policies.
ALTER TABLE operation ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS operation_as_granted ON operation;
CREATE POLICY operation_as_granted ON operation USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS operation_reject_only ON operation;
CREATE POLICY operation_reject_only ON operation AS RESTRICTIVE FOR UPDATE TO lentar_workstation
    USING (true) WITH CHECK (success::integer = 0);
