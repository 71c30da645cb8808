#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velyra {

// A record type and the number of the last record name issued for it.
struct RecordTypeEntry {
    wxString typeName;
    int32_t count = 0;

    bool operator==(const RecordTypeEntry& o) const { return typeName == o.typeName && count == o.count; }
};

// One saved record: its repository name and the patient details typed when saving.
// The field order is the column order of "cache.db" and "details.db".
struct RecordEntry {
    static constexpr int kFieldCount = 8;

    wxString key;        // base name of the record's repository files
    wxString recordName; // type followed by four digits, e.g. Subject0007
    wxString surname;
    wxString forename;
    wxString dateOfBirth;
    wxString patientId;
    wxString eventDateTime;
    wxString sourceId; // never shown; carried through files and archives

    // The record name without its four-digit number.
    wxString recordType() const;

    wxString& field(int i);
    const wxString& field(int i) const { return const_cast<RecordEntry*>(this)->field(i); }

    bool operator==(const RecordEntry& o) const;
};

// The line format shared by "cache.db" and an archive's "details.db": eight
// double-quoted fields separated by tabs, native line end, nothing escaped.
std::string formatRecordLine(const RecordEntry& entry);
// Reads that format in pieces of any size, so a file is never held whole:
// each line is one entry of up to eight words split at tabs, each stripped of
// one closing and one opening quote; missing last fields stay empty. A line
// is refused (and counted) when it is longer than any real one, holds a NUL,
// more than eight fields (a tab inside a field) or a field longer than any
// real one, so fields never shift or get cut. Entries with an empty key are dropped.
class RecordLineReader {
public:
    using Sink = std::function<void(RecordEntry&&)>;
    // A refused line as it was read, without its line end.
    using RefusedSink = std::function<void(std::string&&)>;
    explicit RecordLineReader(Sink sink) : sink_(std::move(sink)) {}
    // Hands each refused line whole to the sink, as long as the refused lines
    // together stay within keepBytes; past that none is handed on and
    // refusedLost() is true.
    void keepRefused(RefusedSink sink, std::size_t keepBytes);
    void feed(const char* bytes, std::size_t size);
    // Takes a last line without a line end.
    void finish();
    std::size_t refusedLines() const { return refused_; }
    bool refusedLost() const { return refusedLost_; }

private:
    void endLine();
    void refuse(std::string& line);

    Sink sink_;
    RefusedSink refusedSink_;
    std::size_t keepBytes_ = 0;
    std::string line_;
    std::string longLine_; // a line past the longest entry, kept for the refused sink
    bool tooLong_ = false;
    std::size_t refused_ = 0;
    bool refusedLost_ = false;
};
std::vector<RecordEntry> parseRecordLines(const std::string& bytes, std::size_t* refusedLines = nullptr);

// Text as stored in the index files: UTF-8 on every system. Reading accepts
// UTF-8, the system encoding and Windows-1252 so that no file of an earlier
// version loses text.
std::string toFileText(const wxString& text);
wxString fromFileText(const char* bytes, std::size_t size);

// Reads a whole file; false when it cannot be opened or reports an error
// before its end (a folder, a failing disk), with what was read in bytes.
bool readWholeFile(const wxString& path, std::string& bytes);
// The same in pieces of up to 64 KiB handed to the sink, for files that are
// not to be held whole.
bool readFileInPieces(const wxString& path, const std::function<void(const char*, std::size_t)>& sink);

} // namespace velyra
