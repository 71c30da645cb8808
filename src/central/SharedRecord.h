#pragma once

#include <string>
#include <vector>

namespace velyra::central {

// One case as the shared repository lists it. Texts are UTF-8; times as the
// server writes them (ISO 8601), empty when unknown.
struct SharedRecordRow {
    std::string key;
    std::string recordName;
    std::string recordType;
    std::string surname;
    std::string forename;
    std::string dateOfBirth;
    std::string patientId;
    std::string eventDateTime;
    std::string sourceId;
    std::string deviceKind;
    std::string deviceSerial;
    std::string incidentStart;
    bool deidentified = false;
    std::string uploadedBy;
    std::string uploadedAt;
    std::string reviewState; // "new", "in review" or "reviewed"
    std::string reviewer;
    std::string reviewNote;
    std::string reviewedAt;
};

// A file of a record: its kind ("header", "dat", "evt", "au") and its bytes.
struct SharedRecordFile {
    std::string extension;
    std::string content;
    std::string sha256; // 32 raw bytes
};

struct AuditRow {
    std::string id;
    std::string at; // UTC, "YYYY-MM-DDTHH:MM:SS.ffffffZ"
    std::string actor;
    std::string key; // empty for actions on no record (grants)
    std::string action;
    std::string detail;
    std::string organisation;
    std::string previousSha256; // 32 raw bytes: the SHA-256 of the row before
    // A row of an organisation the reader may not see comes with its fields
    // empty and its own SHA-256 (32 raw bytes), so the chain can still be walked.
    bool shown = true;
    std::string rowSha256;
};

// What "list" returns; every field left empty is no condition.
struct SharedListFilter {
    std::string state;  // a review state
    std::string since;  // the incident started on or after this date ("YYYY-MM-DD" or with a time)
    std::string until;  // ... and before this one
    std::string serial; // the device serial
    int limit = 0;      // rows of one page; 0: all
    std::string after;  // the key of the last row of the previous page; empty: the first page
};

// Rows a page holds unless asked otherwise: more than a screen, quick to fetch.
constexpr int kSharedListPageRows = 500;

// The review states the repository knows, in the database's words. Accepts
// "in-review" for "in review" (one word on a command line); false otherwise.
bool normaliseReviewState(const std::string& text, std::string& state);
const std::vector<std::string>& reviewStates();

// A record key as the repository stores it: letters, digits and underscores,
// 1 to 64 of them. The same rule keeps a key from the server a plain file name.
bool isValidRecordKey(const std::string& key);

// What an incident's key tells: the device kind ("AED", "HXU", "ZUZ"), its
// serial and the start time ("YYYY-MM-DD HH:MM:SS", the device's local time).
// Empty parts when the key does not have that form.
struct RecordKeyParts {
    std::string deviceKind;
    std::string deviceSerial;
    std::string incidentStart;
};
RecordKeyParts splitRecordKey(const std::string& key);

} // namespace velyra::central
