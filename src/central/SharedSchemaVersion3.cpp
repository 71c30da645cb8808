/*
 * Builds the SQL statements of schema version 3, which migrate runs in order inside its
 * transaction. They add organisations, members and upload limits, and give each record an
 * organisation and each file numbered versions. The old audit table is copied into
 * velyra_audit.trail as a SHA-256 chain and then dropped. Direct table rights are replaced by
 * row-level security and SECURITY DEFINER functions that check membership through is_owner,
 * has_role and may_see. The migrating login holds velyra_audit_keeper only while this step runs,
 * which lets it hand the trail's objects to that role.
 */
#include "central/SharedSchemaMigrations.h"

namespace velyra::central {

// Version 3: organisations kept apart, files written only by the server, and
// an audit trail that shows tampering. Every record and every member belongs
// to an organisation; what a login reads, writes and audits goes through the
// functions below, which the tables' row-level security binds to the
// organisations of the session's login. Existing records, their files, their
// trail and (in a store upgraded in place) the holders of the three roles
// move into the organisation "default".
const std::vector<const char*>& schemaVersion3() {
    // Built once, on the first call, and the order of statements matters: velyra.audit is chained
    // into the trail before it is dropped. Role holders are copied into members only when version
    // 2 was recorded before this transaction. On a new database, migrate inserts version 2 in this
    // same transaction, where its applied_at equals now(). substr(rolname, 8) turns
    // "velyra_reviewer" into "reviewer". Old rows 1, 2 and 3 get as previous 32 zero bytes, then
    // digest(row 1), then digest(row 2), and chain() numbers the next insert 4.
    static const std::vector<const char*> statements = {
        // The keeper owns the trail; nobody logs in as it, and the owner of
        // the rest gives up its membership at the end of this step.
        R"(DO $$
        BEGIN
            IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velyra_audit_keeper') THEN
                CREATE ROLE velyra_audit_keeper NOLOGIN;
            END IF;
            EXECUTE format('GRANT velyra_audit_keeper TO %I', current_user);
        END $$)",

        R"(CREATE TABLE velyra.organisations (
            name       text PRIMARY KEY CHECK (name ~ '^[A-Za-z0-9_.-]{1,64}$'),
            created_by text NOT NULL DEFAULT session_user,
            created_at timestamptz NOT NULL DEFAULT now()))",
        R"(INSERT INTO velyra.organisations (name) VALUES ('default'))",
        // Who may do what in which organisation. Written only by grant_role.
        R"(CREATE TABLE velyra.members (
            login        text NOT NULL,
            organisation text NOT NULL REFERENCES velyra.organisations ON DELETE CASCADE,
            role         text NOT NULL CHECK (role IN ('uploader', 'reviewer', 'administrator')),
            PRIMARY KEY (login, organisation, role)))",
        R"(INSERT INTO velyra.members (login, organisation, role)
            SELECT m.rolname, 'default', substr(r.rolname, 8)
            FROM pg_auth_members a JOIN pg_roles r ON r.oid = a.roleid JOIN pg_roles m ON m.oid = a.member
            WHERE r.rolname IN ('velyra_uploader', 'velyra_reviewer', 'velyra_administrator') AND m.rolcanlogin
              -- Only a store upgraded in place: roles are the server's, and on a
              -- new database they were given for another.
              AND EXISTS (SELECT FROM velyra.schema_migrations WHERE version = 2 AND applied_at < now())
            ON CONFLICT DO NOTHING)",

        // Limits on what one upload may store; the owner may change them.
        R"(CREATE TABLE velyra.settings (
            name  text PRIMARY KEY CHECK (name IN ('max_file_bytes', 'max_record_bytes')),
            value bigint NOT NULL CHECK (value > 0)))",
        // A day of recording, the longest a record may hold: 354 MB of 4 kHz
        // voice, 29.5 MB of two signals at 170.66 Hz.
        R"(INSERT INTO velyra.settings VALUES ('max_file_bytes', 360000000), ('max_record_bytes', 400000000))",

        // The old triggers go before the data is touched, so fixing rows writes no trail.
        R"(DROP TRIGGER records_audit ON velyra.records)",
        R"(DROP TRIGGER records_stamp ON velyra.records)",
        R"(ALTER TABLE velyra.records
            ADD COLUMN organisation text NOT NULL DEFAULT 'default' REFERENCES velyra.organisations,
            ADD COLUMN created_xact xid8)",
        R"(ALTER TABLE velyra.records ALTER COLUMN organisation DROP DEFAULT)",
        R"(CREATE INDEX records_by_organisation ON velyra.records (organisation))",
        // A row that holds names is not de-identified, whatever its uploader said.
        R"(UPDATE velyra.records SET deidentified = false
            WHERE deidentified AND (surname <> '' OR forename <> '' OR date_of_birth <> '' OR patient_id <> ''))",
        R"(ALTER TABLE velyra.records ADD CONSTRAINT records_deidentified_holds_no_names
            CHECK (NOT deidentified OR (surname = '' AND forename = '' AND date_of_birth = '' AND patient_id = '')))",

        // Files keep every version; the digest is the server's.
        R"(ALTER TABLE velyra.record_files
            ADD COLUMN version integer NOT NULL DEFAULT 1 CHECK (version > 0),
            ADD COLUMN uploaded_by text,
            ADD COLUMN uploaded_at timestamptz)",
        R"(ALTER TABLE velyra.record_files DROP CONSTRAINT record_files_pkey,
            ADD PRIMARY KEY (record_key, extension, version))",

        // The trail, in a schema of its own that the keeper owns: the owner of
        // the velyra schema could otherwise drop it.
        R"(CREATE SCHEMA velyra_audit AUTHORIZATION velyra_audit_keeper)",
        R"(CREATE TABLE velyra_audit.trail (
            id              bigint PRIMARY KEY,
            at              timestamptz NOT NULL,
            actor           text NOT NULL,
            organisation    text,
            record_key      text,
            action          text NOT NULL CHECK (action IN ('upload', 'download', 'view', 'report', 'delete',
                                                            'review change', 'grant', 'de-identify')),
            detail          text NOT NULL DEFAULT '' CHECK (octet_length(detail) <= 2000),
            previous_sha256 bytea NOT NULL CHECK (octet_length(previous_sha256) = 32),
            xact            xid8))",
        R"(CREATE INDEX trail_by_record ON velyra_audit.trail (record_key, id))",

        // What a row's SHA-256 is taken of: each field with its length before
        // it, so no text can pass for another split of the fields. A client
        // checking the chain builds the same bytes (AuditChain).
        R"(CREATE FUNCTION velyra_audit.field(p_text text) RETURNS text LANGUAGE sql IMMUTABLE AS
            $$ SELECT octet_length(p_text)::text || ':' || p_text $$)",
        R"(CREATE FUNCTION velyra_audit.time_text(p_at timestamptz) RETURNS text LANGUAGE sql IMMUTABLE AS
            $$ SELECT to_char(p_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"') $$)",
        R"(CREATE FUNCTION velyra_audit.digest(p_id bigint, p_at timestamptz, p_actor text, p_organisation text,
                p_record_key text, p_action text, p_detail text, p_previous bytea)
            RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
            SELECT sha256(convert_to(
                velyra_audit.field(p_id::text) || velyra_audit.field(velyra_audit.time_text(p_at))
                || velyra_audit.field(p_actor) || velyra_audit.field(coalesce(p_organisation, ''))
                || velyra_audit.field(coalesce(p_record_key, '')) || velyra_audit.field(p_action)
                || velyra_audit.field(p_detail) || velyra_audit.field(encode(p_previous, 'hex')), 'UTF8'))
        $$)",

        // The existing trail, chained in its order, names and times kept.
        R"(DO $$
        DECLARE
            old record;
            previous bytea := decode(repeat('00', 32), 'hex');
            org text;
        BEGIN
            FOR old IN SELECT * FROM velyra.audit ORDER BY id LOOP
                SELECT r.organisation INTO org FROM velyra.records r WHERE r.record_key = old.record_key;
                org := coalesce(org, 'default');
                INSERT INTO velyra_audit.trail (id, at, actor, organisation, record_key, action, detail, previous_sha256)
                    VALUES (old.id, old.at, old.actor, org, old.record_key, old.action, left(old.detail, 2000), previous);
                previous := velyra_audit.digest(old.id, old.at, old.actor, org, old.record_key, old.action,
                                                left(old.detail, 2000), previous);
            END LOOP;
        END $$)",
        R"(DROP TABLE velyra.audit)",
        R"(DROP FUNCTION velyra.stamp_audit_row(), velyra.refuse_audit_change(), velyra.log_action(text, text, text))",

        // Each new row is stamped and chained under a lock, so rows follow each
        // other in the order of their numbers.
        R"(CREATE FUNCTION velyra_audit.chain() RETURNS trigger LANGUAGE plpgsql
            SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            last velyra_audit.trail;
        BEGIN
            LOCK TABLE velyra_audit.trail IN SHARE ROW EXCLUSIVE MODE;
            SELECT * INTO last FROM velyra_audit.trail ORDER BY id DESC LIMIT 1;
            NEW.id := coalesce(last.id, 0) + 1;
            NEW.at := clock_timestamp();
            NEW.actor := session_user;
            NEW.xact := pg_current_xact_id();
            NEW.previous_sha256 := CASE WHEN last.id IS NULL THEN decode(repeat('00', 32), 'hex')
                ELSE velyra_audit.digest(last.id, last.at, last.actor, last.organisation, last.record_key,
                                         last.action, last.detail, last.previous_sha256) END;
            RETURN NEW;
        END $$)",
        R"(CREATE TRIGGER trail_chain BEFORE INSERT ON velyra_audit.trail
            FOR EACH ROW EXECUTE FUNCTION velyra_audit.chain())",
        R"(CREATE FUNCTION velyra_audit.refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            RAISE EXCEPTION 'the audit trail is append-only' USING ERRCODE = 'insufficient_privilege';
        END $$)",
        R"(CREATE TRIGGER trail_append_only BEFORE UPDATE OR DELETE ON velyra_audit.trail
            FOR EACH ROW EXECUTE FUNCTION velyra_audit.refuse_change())",
        R"(CREATE TRIGGER trail_no_truncate BEFORE TRUNCATE ON velyra_audit.trail
            FOR EACH STATEMENT EXECUTE FUNCTION velyra_audit.refuse_change())",
        R"(ALTER TABLE velyra_audit.trail ENABLE ROW LEVEL SECURITY)",

        // Who the session's login is to the repository. The owner (a member of
        // the role owning the schema) sees every organisation.
        R"(CREATE FUNCTION velyra.is_owner() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
            SET search_path = pg_catalog, pg_temp AS $$
            SELECT pg_has_role(session_user, (SELECT nspowner FROM pg_namespace WHERE nspname = 'velyra'), 'MEMBER')
        $$)",
        R"(CREATE FUNCTION velyra.has_role(p_organisation text, p_roles text[]) RETURNS boolean LANGUAGE sql STABLE
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
            SELECT velyra.is_owner() OR EXISTS (SELECT FROM velyra.members m WHERE m.login = session_user
                AND m.organisation = p_organisation AND m.role = ANY (p_roles))
        $$)",
        // Whether the login may see a record of the organisation. The
        // functions ask it themselves: row-level security does not bind an
        // owner that is a superuser.
        R"(CREATE FUNCTION velyra.may_see(p_organisation text) RETURNS boolean LANGUAGE sql STABLE
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
            SELECT velyra.is_owner() OR EXISTS (SELECT FROM velyra.members m WHERE m.login = session_user
                AND m.organisation = p_organisation)
        $$)",
        // The organisation named, or the only one the login holds one of the roles in.
        R"(CREATE FUNCTION velyra.choose_organisation(p_organisation text, p_roles text[]) RETURNS text
            LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            found text[];
        BEGIN
            IF p_organisation IS NOT NULL THEN
                IF NOT EXISTS (SELECT FROM velyra.organisations WHERE name = p_organisation) THEN
                    RAISE EXCEPTION 'there is no organisation %', p_organisation USING ERRCODE = 'no_data_found';
                END IF;
                IF NOT velyra.has_role(p_organisation, p_roles) THEN
                    RAISE EXCEPTION 'you are not % in the organisation %', array_to_string(p_roles, ' or '),
                        p_organisation USING ERRCODE = 'insufficient_privilege';
                END IF;
                RETURN p_organisation;
            END IF;
            IF velyra.is_owner() THEN
                SELECT array_agg(name) INTO found FROM velyra.organisations;
            ELSE
                SELECT array_agg(DISTINCT organisation) INTO found FROM velyra.members
                    WHERE login = session_user AND role = ANY (p_roles);
            END IF;
            IF found IS NULL THEN
                RAISE EXCEPTION 'you are not % in any organisation of the shared repository',
                    array_to_string(p_roles, ' or ') USING ERRCODE = 'insufficient_privilege';
            END IF;
            IF cardinality(found) > 1 THEN
                RAISE EXCEPTION 'you belong to several organisations (%): name one', array_to_string(found, ', ')
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            RETURN found[1];
        END $$)",

        // Row-level security, binding even the functions that run as the owner.
        R"(ALTER TABLE velyra.records ENABLE ROW LEVEL SECURITY)",
        R"(ALTER TABLE velyra.records FORCE ROW LEVEL SECURITY)",
        R"(CREATE POLICY records_of_members ON velyra.records
            USING ((SELECT velyra.is_owner()) OR organisation IN
                   (SELECT m.organisation FROM velyra.members m WHERE m.login = session_user)))",
        R"(ALTER TABLE velyra.record_files ENABLE ROW LEVEL SECURITY)",
        R"(ALTER TABLE velyra.record_files FORCE ROW LEVEL SECURITY)",
        R"(CREATE POLICY files_of_members ON velyra.record_files
            USING (EXISTS (SELECT FROM velyra.records r WHERE r.record_key = record_files.record_key)))",
        R"(CREATE POLICY trail_of_members ON velyra_audit.trail FOR SELECT
            USING ((SELECT velyra.is_owner()) OR organisation IN (SELECT m.organisation FROM velyra.members m
                   WHERE m.login = session_user AND m.role IN ('reviewer', 'administrator'))))",
        R"(GRANT USAGE ON SCHEMA velyra TO velyra_audit_keeper)",
        R"(GRANT SELECT ON velyra.members TO velyra_audit_keeper)",

        // The trail's own functions: appending a row (for the owner's
        // functions alone), and reading it, each row shown only to the
        // reviewers and administrators of its organisation, the others as
        // their SHA-256 alone, so that anyone who may read the trail can walk
        // the whole chain.
        R"(CREATE FUNCTION velyra_audit.append(p_organisation text, p_record_key text, p_action text, p_detail text)
            RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        BEGIN
            INSERT INTO velyra_audit.trail (organisation, record_key, action, detail, previous_sha256)
                VALUES (p_organisation, p_record_key, p_action, left(coalesce(p_detail, ''), 500),
                        decode(repeat('00', 32), 'hex'));
        END $$)",
        R"(CREATE FUNCTION velyra_audit.read(p_record_key text)
            RETURNS TABLE (id bigint, at text, actor text, organisation text, record_key text, action text,
                           detail text, previous_sha256 bytea, row_sha256 bytea, shown boolean)
            LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        #variable_conflict use_column
        DECLARE
            everything boolean := velyra.is_owner();
            mine text[];
        BEGIN
            SELECT array_agg(m.organisation) INTO mine FROM velyra.members m
                WHERE m.login = session_user AND m.role IN ('reviewer', 'administrator');
            IF NOT everything AND mine IS NULL THEN
                RAISE EXCEPTION 'only reviewers and administrators read the audit trail'
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            RETURN QUERY
                SELECT t.id, CASE WHEN s.shown THEN velyra_audit.time_text(t.at) ELSE '' END,
                       CASE WHEN s.shown THEN t.actor ELSE '' END, CASE WHEN s.shown THEN t.organisation END,
                       CASE WHEN s.shown THEN t.record_key END, CASE WHEN s.shown THEN t.action ELSE '' END,
                       CASE WHEN s.shown THEN t.detail ELSE '' END, t.previous_sha256,
                       CASE WHEN s.shown THEN NULL ELSE velyra_audit.digest(t.id, t.at, t.actor, t.organisation,
                           t.record_key, t.action, t.detail, t.previous_sha256) END,
                       s.shown
                FROM velyra_audit.trail t
                CROSS JOIN LATERAL (SELECT everything OR t.organisation = ANY (mine) AS shown) s
                WHERE p_record_key IS NULL OR (t.record_key = p_record_key AND s.shown)
                ORDER BY t.id;
        END $$)",
        // Whether this transaction recorded the login's download of the record.
        R"(CREATE FUNCTION velyra_audit.downloading(p_record_key text) RETURNS boolean LANGUAGE sql STABLE
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
            SELECT EXISTS (SELECT FROM velyra_audit.trail t WHERE t.record_key = p_record_key
                AND t.action = 'download' AND t.actor = session_user AND t.xact = pg_current_xact_id())
        $$)",
        R"(REVOKE ALL ON FUNCTION velyra_audit.append(text, text, text, text), velyra_audit.read(text),
            velyra_audit.downloading(text) FROM PUBLIC)",
        R"(ALTER TABLE velyra_audit.trail OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.field(text) OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.time_text(timestamptz) OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.digest(bigint, timestamptz, text, text, text, text, text, bytea)
            OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.chain() OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.refuse_change() OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.append(text, text, text, text) OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.read(text) OWNER TO velyra_audit_keeper)",
        R"(ALTER FUNCTION velyra_audit.downloading(text) OWNER TO velyra_audit_keeper)",
        R"(DO $$
        BEGIN
            EXECUTE format('GRANT USAGE ON SCHEMA velyra_audit TO %I', current_user);
            EXECUTE format('GRANT EXECUTE ON FUNCTION velyra_audit.append(text, text, text, text),'
                           ' velyra_audit.read(text), velyra_audit.downloading(text) TO %I', current_user);
        END $$)",

        // Records: stamped by the database, and written to the trail by it.
        R"(CREATE OR REPLACE FUNCTION velyra.stamp_record() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            IF TG_OP = 'INSERT' THEN
                NEW.uploaded_by := session_user;
                NEW.uploaded_at := now();
                NEW.created_xact := pg_current_xact_id();
                NEW.review_state := 'new';
                NEW.reviewer := NULL;
                NEW.review_note := '';
                NEW.reviewed_at := NULL;
            ELSE
                IF (NEW.record_key, NEW.organisation, NEW.uploaded_by, NEW.uploaded_at)
                   IS DISTINCT FROM (OLD.record_key, OLD.organisation, OLD.uploaded_by, OLD.uploaded_at) THEN
                    RAISE EXCEPTION 'a record keeps its key, organisation and uploader'
                        USING ERRCODE = 'insufficient_privilege';
                END IF;
                IF (NEW.review_state, NEW.review_note) IS DISTINCT FROM (OLD.review_state, OLD.review_note) THEN
                    NEW.reviewer := session_user;
                    NEW.reviewed_at := now();
                END IF;
            END IF;
            RETURN NEW;
        END $$)",
        R"(CREATE TRIGGER records_stamp BEFORE INSERT OR UPDATE ON velyra.records
            FOR EACH ROW EXECUTE FUNCTION velyra.stamp_record())",
        R"(CREATE OR REPLACE FUNCTION velyra.audit_record_change() RETURNS trigger LANGUAGE plpgsql
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        BEGIN
            IF TG_OP = 'INSERT' THEN
                PERFORM velyra_audit.append(NEW.organisation, NEW.record_key, 'upload',
                                            CASE WHEN NEW.deidentified THEN 'de-identified' ELSE '' END);
            ELSIF TG_OP = 'UPDATE' THEN
                IF NEW.deidentified AND NOT OLD.deidentified THEN
                    PERFORM velyra_audit.append(NEW.organisation, NEW.record_key, 'de-identify',
                                                'patient fields removed');
                END IF;
                IF (NEW.review_state, NEW.review_note) IS DISTINCT FROM (OLD.review_state, OLD.review_note) THEN
                    PERFORM velyra_audit.append(NEW.organisation, NEW.record_key, 'review change',
                        OLD.review_state::text || ' -> ' || NEW.review_state::text
                        || CASE WHEN NEW.review_note <> '' THEN ': ' || NEW.review_note ELSE '' END);
                END IF;
            ELSE
                PERFORM velyra_audit.append(OLD.organisation, OLD.record_key, 'delete', '');
            END IF;
            RETURN NULL;
        END $$)",
        R"(CREATE TRIGGER records_audit AFTER INSERT OR UPDATE OR DELETE ON velyra.records
            FOR EACH ROW EXECUTE FUNCTION velyra.audit_record_change())",
        // A row without its header cannot be kept: nobody could pull it, and it
        // would hold the key against the record's own upload.
        R"(CREATE FUNCTION velyra.require_header() RETURNS trigger LANGUAGE plpgsql
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        BEGIN
            IF EXISTS (SELECT FROM velyra.records WHERE record_key = NEW.record_key)
               AND NOT EXISTS (SELECT FROM velyra.record_files WHERE record_key = NEW.record_key
                               AND extension = 'header') THEN
                RAISE EXCEPTION 'the record % has no header file', NEW.record_key
                    USING ERRCODE = 'integrity_constraint_violation';
            END IF;
            RETURN NULL;
        END $$)",
        R"(CREATE CONSTRAINT TRIGGER records_need_a_header AFTER INSERT ON velyra.records
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION velyra.require_header())",

        // A stored file never changes: its digest is taken here, and only the
        // deletion of its record takes it away.
        R"(CREATE FUNCTION velyra.guard_file() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            IF TG_OP = 'INSERT' THEN
                NEW.sha256 := sha256(NEW.content);
                NEW.uploaded_by := session_user;
                NEW.uploaded_at := now();
                RETURN NEW;
            END IF;
            IF TG_OP = 'DELETE' AND NOT EXISTS (SELECT FROM velyra.records WHERE record_key = OLD.record_key) THEN
                RETURN OLD;
            END IF;
            RAISE EXCEPTION 'a stored file is never changed; upload a new version'
                USING ERRCODE = 'insufficient_privilege';
        END $$)",
        R"(CREATE TRIGGER files_guard BEFORE INSERT OR UPDATE OR DELETE ON velyra.record_files
            FOR EACH ROW EXECUTE FUNCTION velyra.guard_file())",

        // What clients may call. None of them reads a table directly.
        // The list: no patient fields. It runs as the keeper, never a
        // superuser, so the records' row-level security applies to it whoever
        // owns the schema, and the list's indexes still order and page it.
        R"(CREATE VIEW velyra.record_list AS
            SELECT record_key, record_name, device_kind, device_serial, incident_start, deidentified, uploaded_by,
                   uploaded_at, review_state, reviewer, review_note, reviewed_at, organisation
            FROM velyra.records)",
        R"(GRANT SELECT (record_key, record_name, device_kind, device_serial, incident_start, deidentified,
                uploaded_by, uploaded_at, review_state, reviewer, review_note, reviewed_at, organisation)
            ON velyra.records TO velyra_audit_keeper)",
        R"(GRANT CREATE ON SCHEMA velyra TO velyra_audit_keeper)",
        R"(ALTER VIEW velyra.record_list OWNER TO velyra_audit_keeper)",
        R"(REVOKE CREATE ON SCHEMA velyra FROM velyra_audit_keeper)",

        R"(CREATE FUNCTION velyra.upload_record(p_record_key text, p_record_name text, p_record_type text,
                p_surname text, p_forename text, p_date_of_birth text, p_patient_id text, p_event_date_time text,
                p_source_id text, p_device_kind text, p_device_serial text, p_incident_start timestamp,
                p_deidentified boolean, p_organisation text)
            RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            org text := velyra.choose_organisation(p_organisation, ARRAY['uploader', 'administrator']);
            stored velyra.records;
        BEGIN
            IF p_deidentified THEN
                p_surname := ''; p_forename := ''; p_date_of_birth := ''; p_patient_id := '';
            END IF;
            INSERT INTO velyra.records (record_key, record_name, record_type, surname, forename, date_of_birth,
                    patient_id, event_date_time, source_id, device_kind, device_serial, incident_start,
                    deidentified, organisation, uploaded_by, uploaded_at)
                VALUES (p_record_key, p_record_name, p_record_type, p_surname, p_forename, p_date_of_birth,
                        p_patient_id, p_event_date_time, p_source_id, p_device_kind, p_device_serial,
                        p_incident_start, p_deidentified, org, session_user, now())
                ON CONFLICT (record_key) DO NOTHING;
            IF FOUND THEN
                RETURN 'uploaded';
            END IF;
            SELECT * INTO stored FROM velyra.records WHERE record_key = p_record_key;
            IF NOT FOUND OR stored.organisation <> org OR NOT velyra.may_see(stored.organisation) THEN
                RAISE EXCEPTION 'the key % belongs to another organisation', p_record_key
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            IF p_deidentified AND NOT stored.deidentified THEN
                UPDATE velyra.records SET surname = '', forename = '', date_of_birth = '', patient_id = '',
                    deidentified = true WHERE record_key = p_record_key;
                RETURN 'de-identified';
            END IF;
            RETURN 'there';
        END $$)",

        R"(CREATE FUNCTION velyra.upload_file(p_record_key text, p_extension text, p_content bytea)
            RETURNS bytea LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            stored velyra.records;
            digest bytea := sha256(p_content);
            current_version integer;
            current_digest bytea;
            size bigint := octet_length(p_content);
            others bigint;
            file_limit bigint := (SELECT value FROM velyra.settings WHERE name = 'max_file_bytes');
            record_limit bigint := (SELECT value FROM velyra.settings WHERE name = 'max_record_bytes');
        BEGIN
            SELECT * INTO stored FROM velyra.records WHERE record_key = p_record_key FOR UPDATE;
            IF NOT FOUND OR NOT velyra.may_see(stored.organisation) THEN
                RAISE EXCEPTION 'no record % in your organisations', p_record_key USING ERRCODE = 'no_data_found';
            END IF;
            IF stored.uploaded_by <> session_user
               OR NOT velyra.has_role(stored.organisation, ARRAY['uploader', 'administrator']) THEN
                RAISE EXCEPTION 'the record % was uploaded by another user', p_record_key
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            IF size > file_limit THEN
                RAISE EXCEPTION '%.%: % bytes, more than the % bytes a file may hold', p_record_key, p_extension,
                    size, file_limit USING ERRCODE = 'program_limit_exceeded';
            END IF;
            SELECT f.version, f.sha256 INTO current_version, current_digest FROM velyra.record_files f
                WHERE f.record_key = p_record_key AND f.extension = p_extension ORDER BY f.version DESC LIMIT 1;
            IF current_digest = digest THEN
                RETURN digest;
            END IF;
            SELECT coalesce(sum(s.bytes), 0) INTO others FROM (SELECT DISTINCT ON (f.extension)
                    octet_length(f.content) AS bytes FROM velyra.record_files f
                    WHERE f.record_key = p_record_key AND f.extension <> p_extension
                    ORDER BY f.extension, f.version DESC) s;
            IF others + size > record_limit THEN
                RAISE EXCEPTION '%: % bytes with this file, more than the % bytes a record may hold',
                    p_record_key, others + size, record_limit USING ERRCODE = 'program_limit_exceeded';
            END IF;
            INSERT INTO velyra.record_files (record_key, extension, version, content, sha256)
                VALUES (p_record_key, p_extension, coalesce(current_version, 0) + 1, p_content, digest);
            -- A file added to a record uploaded before is an upload of its own.
            IF stored.created_xact IS DISTINCT FROM pg_current_xact_id() THEN
                PERFORM velyra_audit.append(stored.organisation, p_record_key, 'upload',
                    p_extension || ' version ' || (coalesce(current_version, 0) + 1) || ', SHA-256 '
                    || encode(digest, 'hex'));
            END IF;
            RETURN digest;
        END $$)",

        // The digests of a record's files (their latest versions): no patient data.
        R"(CREATE FUNCTION velyra.file_digests(p_record_key text) RETURNS TABLE (extension text, sha256 bytea)
            LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
            SELECT DISTINCT ON (f.extension) f.extension, f.sha256 FROM velyra.record_files f
            WHERE f.record_key = p_record_key AND EXISTS (SELECT FROM velyra.records r
                WHERE r.record_key = p_record_key AND velyra.may_see(r.organisation))
            ORDER BY f.extension, f.version DESC
        $$)",

        // A download: the row, with the patient fields, written to the trail
        // (and to the server's log, which a rollback does not take back);
        // then the files, which only a download recorded in the same
        // transaction may read.
        R"(CREATE FUNCTION velyra.pull_record(p_record_key text)
            RETURNS TABLE (record_key text, record_name text, record_type text, surname text, forename text,
                           date_of_birth text, patient_id text, event_date_time text, source_id text,
                           device_kind text, device_serial text, incident_start text, deidentified text,
                           uploaded_by text, uploaded_at text, review_state text, reviewer text, review_note text,
                           reviewed_at text)
            LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        #variable_conflict use_column
        DECLARE
            r velyra.records;
        BEGIN
            SELECT * INTO r FROM velyra.records WHERE velyra.records.record_key = p_record_key;
            IF NOT FOUND OR NOT velyra.may_see(r.organisation) THEN
                RETURN;
            END IF;
            PERFORM velyra_audit.append(r.organisation, r.record_key, 'download', '');
            RAISE LOG 'velyra: % downloaded %', session_user, r.record_key;
            RETURN QUERY SELECT r.record_key, r.record_name, r.record_type, r.surname, r.forename, r.date_of_birth,
                r.patient_id, r.event_date_time, r.source_id, r.device_kind, r.device_serial,
                coalesce(to_char(r.incident_start, 'YYYY-MM-DD HH24:MI:SS'), ''),
                CASE WHEN r.deidentified THEN 't' ELSE 'f' END, r.uploaded_by,
                to_char(r.uploaded_at, 'YYYY-MM-DD"T"HH24:MI:SSOF'), r.review_state::text, coalesce(r.reviewer, ''),
                r.review_note, coalesce(to_char(r.reviewed_at, 'YYYY-MM-DD"T"HH24:MI:SSOF'), '');
        END $$)",
        R"(CREATE FUNCTION velyra.pull_file(p_record_key text, p_extension text) RETURNS bytea
            LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        BEGIN
            IF NOT velyra_audit.downloading(p_record_key) THEN
                RAISE EXCEPTION 'the files of % are read through pull_record in the same transaction', p_record_key
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            RETURN (SELECT f.content FROM velyra.record_files f WHERE f.record_key = p_record_key
                    AND f.extension = p_extension ORDER BY f.version DESC LIMIT 1);
        END $$)",

        R"(CREATE FUNCTION velyra.review_record(p_record_key text, p_state velyra.review_state, p_note text)
            RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            org text;
        BEGIN
            SELECT organisation INTO org FROM velyra.records WHERE record_key = p_record_key;
            IF NOT FOUND OR NOT velyra.may_see(org) THEN
                RETURN false;
            END IF;
            IF NOT velyra.has_role(org, ARRAY['reviewer', 'administrator']) THEN
                RAISE EXCEPTION 'only reviewers and administrators of % review its records', org
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            IF length(p_note) > 4000 THEN
                RAISE EXCEPTION 'a review note holds at most 4000 characters'
                    USING ERRCODE = 'string_data_right_truncation';
            END IF;
            UPDATE velyra.records SET review_state = p_state, review_note = coalesce(p_note, review_note)
                WHERE record_key = p_record_key;
            RETURN true;
        END $$)",

        R"(CREATE FUNCTION velyra.delete_record(p_record_key text) RETURNS boolean LANGUAGE plpgsql
            SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            org text;
        BEGIN
            SELECT organisation INTO org FROM velyra.records WHERE record_key = p_record_key;
            IF NOT FOUND OR NOT velyra.may_see(org) THEN
                RETURN false;
            END IF;
            IF NOT velyra.has_role(org, ARRAY['administrator']) THEN
                RAISE EXCEPTION 'only administrators of % delete its records', org
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            DELETE FROM velyra.records WHERE record_key = p_record_key;
            RETURN true;
        END $$)",

        // Accesses that change nothing, recorded by the client that made them.
        R"(CREATE FUNCTION velyra.log_action(p_record_key text, p_action text, p_detail text) RETURNS void
            LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            org text;
        BEGIN
            IF p_action NOT IN ('view', 'report') THEN
                RAISE EXCEPTION 'the action % is recorded by the database itself', p_action
                    USING ERRCODE = 'insufficient_privilege';
            END IF;
            SELECT organisation INTO org FROM velyra.records WHERE record_key = p_record_key;
            IF NOT FOUND OR NOT velyra.may_see(org) THEN
                RAISE EXCEPTION 'no record % in your organisations', p_record_key USING ERRCODE = 'no_data_found';
            END IF;
            PERFORM velyra_audit.append(org, p_record_key, p_action, left(coalesce(p_detail, ''), 200));
        END $$)",

        R"(CREATE FUNCTION velyra.audit_trail(p_record_key text)
            RETURNS TABLE (id bigint, at text, actor text, organisation text, record_key text, action text,
                           detail text, previous_sha256 bytea, row_sha256 bytea, shown boolean)
            LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
            SELECT * FROM velyra_audit.read(p_record_key)
        $$)",

        // Makes a login a member of an organisation in one role. The owner makes
        // anyone anything, creating the organisation named when it is new; an
        // administrator makes uploaders and reviewers of their own organisation.
        R"(CREATE FUNCTION velyra.grant_role(p_role text, p_login text, p_organisation text) RETURNS text
            LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
        DECLARE
            org text;
        BEGIN
            IF p_role NOT IN ('uploader', 'reviewer', 'administrator') THEN
                RAISE EXCEPTION 'there is no role %', p_role USING ERRCODE = 'invalid_parameter_value';
            END IF;
            IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = p_login) THEN
                RAISE EXCEPTION 'there is no database user %', p_login USING ERRCODE = 'no_data_found';
            END IF;
            IF velyra.is_owner() THEN
                IF p_organisation IS NOT NULL THEN
                    INSERT INTO velyra.organisations (name) VALUES (p_organisation) ON CONFLICT DO NOTHING;
                END IF;
                org := velyra.choose_organisation(p_organisation, ARRAY['administrator']);
            ELSE
                org := velyra.choose_organisation(p_organisation, ARRAY['administrator']);
                IF p_role = 'administrator' THEN
                    RAISE EXCEPTION 'only the owner makes administrators' USING ERRCODE = 'insufficient_privilege';
                END IF;
            END IF;
            EXECUTE format('GRANT %I TO %I', 'velyra_' || p_role, p_login);
            INSERT INTO velyra.members (login, organisation, role) VALUES (p_login, org, p_role)
                ON CONFLICT DO NOTHING;
            PERFORM velyra_audit.append(org, NULL, 'grant', 'velyra_' || p_role || ' to ' || p_login);
            RETURN org;
        END $$)",

        // Rights: nothing direct on the tables; the view and the functions.
        R"(REVOKE ALL ON velyra.records, velyra.record_files
            FROM velyra_uploader, velyra_reviewer, velyra_administrator)",
        R"(REVOKE ADMIN OPTION FOR velyra_uploader, velyra_reviewer FROM velyra_administrator)",
        R"(GRANT SELECT ON velyra.record_list TO velyra_uploader, velyra_reviewer, velyra_administrator)",
        R"(REVOKE ALL ON FUNCTION velyra.upload_record(text, text, text, text, text, text, text, text, text, text,
                text, timestamp, boolean, text), velyra.upload_file(text, text, bytea), velyra.file_digests(text),
            velyra.pull_record(text), velyra.pull_file(text, text),
            velyra.review_record(text, velyra.review_state, text), velyra.delete_record(text),
            velyra.log_action(text, text, text), velyra.audit_trail(text), velyra.grant_role(text, text, text)
            FROM PUBLIC)",
        R"(GRANT EXECUTE ON FUNCTION velyra.upload_record(text, text, text, text, text, text, text, text, text, text,
                text, timestamp, boolean, text), velyra.upload_file(text, text, bytea), velyra.file_digests(text),
            velyra.pull_record(text), velyra.pull_file(text, text),
            velyra.review_record(text, velyra.review_state, text), velyra.log_action(text, text, text),
            velyra.audit_trail(text)
            TO velyra_uploader, velyra_reviewer, velyra_administrator)",
        R"(GRANT EXECUTE ON FUNCTION velyra.delete_record(text), velyra.grant_role(text, text, text)
            TO velyra_administrator)",
        // The owner hands out the roles through grant_role, also once it no
        // longer holds CREATEROLE; and gives up the keeper.
        R"(DO $$
        BEGIN
            EXECUTE format('GRANT velyra_uploader, velyra_reviewer, velyra_administrator TO %I WITH ADMIN OPTION',
                           current_user);
            EXECUTE format('REVOKE velyra_audit_keeper FROM %I', current_user);
        END $$)",
    };
    // The reference stays valid for the life of the program. schemaMigrations copies this list
    // into the statements of its version-3 entry when it builds its own list.
    return statements;
}

} // namespace velyra::central
