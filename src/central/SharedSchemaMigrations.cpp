#include "central/SharedSchemaMigrations.h"

namespace velyra::central {

namespace {

// Version 1: records, their files, the review, the audit trail, the roles.
const std::vector<const char*> kVersion1 = {
    R"(CREATE TYPE velyra.review_state AS ENUM ('new', 'in review', 'reviewed'))",

    // One row per case. Who uploaded it and when, and who reviewed it and
    // when, are stamped by the database from the session, never sent.
    R"(CREATE TABLE velyra.records (
        record_key      text PRIMARY KEY CHECK (record_key ~ '^[A-Za-z0-9_]{1,64}$'),
        record_name     text NOT NULL,
        record_type     text NOT NULL,
        surname         text NOT NULL DEFAULT '',
        forename        text NOT NULL DEFAULT '',
        date_of_birth   text NOT NULL DEFAULT '',
        patient_id      text NOT NULL DEFAULT '',
        event_date_time text NOT NULL DEFAULT '',
        source_id       text NOT NULL DEFAULT '',
        device_kind     text NOT NULL DEFAULT '',
        device_serial   text NOT NULL DEFAULT '',
        incident_start  timestamp,
        deidentified    boolean NOT NULL DEFAULT false,
        uploaded_by     text NOT NULL,
        uploaded_at     timestamptz NOT NULL,
        review_state    velyra.review_state NOT NULL DEFAULT 'new',
        reviewer        text,
        review_note     text NOT NULL DEFAULT '',
        reviewed_at     timestamptz))",

    // The repository files byte for byte, with the SHA-256 the uploader computed.
    R"(CREATE TABLE velyra.record_files (
        record_key text NOT NULL REFERENCES velyra.records ON DELETE CASCADE,
        extension  text NOT NULL CHECK (extension IN ('header', 'dat', 'evt', 'au')),
        content    bytea NOT NULL,
        sha256     bytea NOT NULL CHECK (octet_length(sha256) = 32),
        PRIMARY KEY (record_key, extension)))",
    // Signals and voice do not compress; storing them as they are saves the server the attempt.
    R"(ALTER TABLE velyra.record_files ALTER COLUMN content SET STORAGE EXTERNAL)",

    R"(CREATE TABLE velyra.audit (
        id         bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
        at         timestamptz NOT NULL,
        actor      text NOT NULL,
        record_key text,
        action     text NOT NULL CHECK (action IN ('upload', 'download', 'view', 'report', 'delete',
                                                  'review change', 'grant')),
        detail     text NOT NULL DEFAULT ''))",

    R"(CREATE FUNCTION velyra.stamp_audit_row() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
        NEW.actor := session_user;
        NEW.at := clock_timestamp();
        RETURN NEW;
    END $$)",
    R"(CREATE TRIGGER audit_stamp BEFORE INSERT ON velyra.audit
        FOR EACH ROW EXECUTE FUNCTION velyra.stamp_audit_row())",

    // Append-only for everybody, the owner included: rights alone would not bind the owner.
    R"(CREATE FUNCTION velyra.refuse_audit_change() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
        RAISE EXCEPTION 'the audit trail is append-only' USING ERRCODE = 'insufficient_privilege';
    END $$)",
    R"(CREATE TRIGGER audit_append_only BEFORE UPDATE OR DELETE ON velyra.audit
        FOR EACH ROW EXECUTE FUNCTION velyra.refuse_audit_change())",
    R"(CREATE TRIGGER audit_no_truncate BEFORE TRUNCATE ON velyra.audit
        FOR EACH STATEMENT EXECUTE FUNCTION velyra.refuse_audit_change())",

    R"(CREATE FUNCTION velyra.stamp_record() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
        IF TG_OP = 'INSERT' THEN
            NEW.uploaded_by := session_user;
            NEW.uploaded_at := now();
            NEW.review_state := 'new';
            NEW.reviewer := NULL;
            NEW.review_note := '';
            NEW.reviewed_at := NULL;
        ELSIF (NEW.review_state, NEW.review_note) IS DISTINCT FROM (OLD.review_state, OLD.review_note) THEN
            NEW.reviewer := session_user;
            NEW.reviewed_at := now();
        END IF;
        RETURN NEW;
    END $$)",
    R"(CREATE TRIGGER records_stamp BEFORE INSERT OR UPDATE ON velyra.records
        FOR EACH ROW EXECUTE FUNCTION velyra.stamp_record())",

    // Uploads, review changes and deletions are written to the audit trail by
    // the database itself, in the same transaction, so none goes unrecorded
    // and no client can write such a row of its own.
    R"(CREATE FUNCTION velyra.audit_record_change() RETURNS trigger LANGUAGE plpgsql
        SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    BEGIN
        IF TG_OP = 'INSERT' THEN
            INSERT INTO velyra.audit (record_key, action, detail)
                VALUES (NEW.record_key, 'upload', CASE WHEN NEW.deidentified THEN 'de-identified' ELSE '' END);
        ELSIF TG_OP = 'UPDATE' THEN
            INSERT INTO velyra.audit (record_key, action, detail)
                VALUES (NEW.record_key, 'review change',
                        OLD.review_state::text || ' -> ' || NEW.review_state::text
                        || CASE WHEN NEW.review_note <> '' THEN ': ' || NEW.review_note ELSE '' END);
        ELSE
            INSERT INTO velyra.audit (record_key, action) VALUES (OLD.record_key, 'delete');
        END IF;
        RETURN NULL;
    END $$)",
    R"(CREATE TRIGGER records_audit AFTER INSERT OR UPDATE OR DELETE ON velyra.records
        FOR EACH ROW EXECUTE FUNCTION velyra.audit_record_change())",

    // What clients record themselves: reading a case, and handing out a role.
    R"(CREATE FUNCTION velyra.log_action(p_record_key text, p_action text, p_detail text) RETURNS void
        LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    BEGIN
        IF p_action NOT IN ('download', 'view', 'report', 'grant') THEN
            RAISE EXCEPTION 'the action % is recorded by the database itself', p_action
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        IF p_action = 'grant' AND NOT pg_has_role(session_user, 'velyra_administrator', 'MEMBER') THEN
            RAISE EXCEPTION 'only an administrator records grants' USING ERRCODE = 'insufficient_privilege';
        END IF;
        INSERT INTO velyra.audit (record_key, action, detail) VALUES (p_record_key, p_action, coalesce(p_detail, ''));
    END $$)",
    R"(REVOKE ALL ON FUNCTION velyra.log_action(text, text, text) FROM PUBLIC)",

    // Roles exist once per server; a second database on it reuses them.
    R"(DO $$
    BEGIN
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velyra_uploader') THEN
            CREATE ROLE velyra_uploader NOLOGIN;
        END IF;
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velyra_reviewer') THEN
            CREATE ROLE velyra_reviewer NOLOGIN;
        END IF;
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velyra_administrator') THEN
            CREATE ROLE velyra_administrator NOLOGIN;
        END IF;
    END $$)",
    R"(GRANT USAGE ON SCHEMA velyra TO velyra_uploader, velyra_reviewer, velyra_administrator)",
    R"(GRANT EXECUTE ON FUNCTION velyra.log_action(text, text, text)
        TO velyra_uploader, velyra_reviewer, velyra_administrator)",
    // Uploader: puts cases in and reads them back; cannot change, review or delete one.
    R"(GRANT SELECT, INSERT ON velyra.records, velyra.record_files TO velyra_uploader)",
    // Reviewer: reads cases and the trail, sets the review; cannot upload or delete.
    R"(GRANT SELECT ON velyra.records, velyra.record_files, velyra.audit TO velyra_reviewer)",
    R"(GRANT UPDATE (review_state, review_note) ON velyra.records TO velyra_reviewer)",
    // Administrator: everything a case needs, deletion included, and hands out
    // the other two roles. Nobody may change or delete the audit trail.
    R"(GRANT SELECT, INSERT, DELETE ON velyra.records, velyra.record_files TO velyra_administrator)",
    R"(GRANT UPDATE (review_state, review_note) ON velyra.records TO velyra_administrator)",
    R"(GRANT SELECT ON velyra.audit TO velyra_administrator)",
    R"(GRANT velyra_uploader, velyra_reviewer TO velyra_administrator WITH ADMIN OPTION)",
};

// Version 2: what listing and filtering many cases needs, in the list's own
// order (newest incident first, unknown dates last), so no filter sorts.
const std::vector<const char*> kVersion2 = {
    R"(CREATE INDEX records_by_start ON velyra.records (incident_start DESC NULLS LAST, record_key))",
    R"(CREATE INDEX records_by_state ON velyra.records (review_state, incident_start DESC NULLS LAST, record_key))",
    R"(CREATE INDEX records_by_serial ON velyra.records (device_serial, incident_start DESC NULLS LAST, record_key))",
    R"(CREATE INDEX audit_by_record ON velyra.audit (record_key, id))",
};

} // namespace

const std::vector<SchemaMigration>& schemaMigrations() {
    static const std::vector<SchemaMigration> migrations = {
        {1, "records, files, review, audit trail, roles", kVersion1},
        {2, "indexes for listing", kVersion2},
        {3, "organisations, server-written files, chained audit trail", schemaVersion3()},
    };
    return migrations;
}

} // namespace velyra::central
