#include "storage/RecordEntry.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/textbuf.h>

#include <algorithm>

namespace velyra {
namespace {

bool isAscii(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

bool isWordBreak(char c) { return c == '\t' || c == '\r' || c == '\n'; }

const std::string& nativeLineEnd() {
    static const std::string eol = wxString(wxTextBuffer::GetEOL()).ToStdString();
    return eol;
}

} // namespace

wxString RecordEntry::recordType() const {
    return recordName.length() > 4 ? recordName.Left(recordName.length() - 4) : wxString();
}

wxString& RecordEntry::field(int i) {
    wxString* fields[kFieldCount] = {&key,         &recordName, &surname,       &forename,
                                     &dateOfBirth, &patientId,  &eventDateTime, &sourceId};
    return *fields[i];
}

bool RecordEntry::operator==(const RecordEntry& o) const {
    for (int i = 0; i < kFieldCount; ++i)
        if (field(i) != o.field(i)) return false;
    return true;
}

std::string toFileText(const wxString& text) {
    if (text.IsAscii()) return std::string(text.ToAscii());
    const wxScopedCharBuffer local = text.mb_str(wxConvLocal);
    if (local.length() > 0) return std::string(local.data(), local.length());
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString fromFileText(const char* bytes, std::size_t size) {
    if (size == 0) return wxString();
    if (isAscii(bytes, size)) return wxString::FromAscii(bytes, size);
    wxString text = wxString::FromUTF8(bytes, size);
    if (!text.empty()) return text;
    text = wxString(bytes, wxConvLocal, size);
    if (!text.empty()) return text;
    static wxCSConv windows1252(wxFONTENCODING_CP1252);
    text = wxString(bytes, windows1252, size);
    if (!text.empty()) return text;
    return wxString(bytes, wxConvISO8859_1, size);
}

bool readWholeFile(const wxString& path, std::string& bytes) {
    bytes.clear();
    wxLogNull quiet; // the callers log one line of their own
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return false;
    const wxFileOffset length = in.Length();
    // A folder reports a length of its own; only a plausible one is a size hint.
    if (length > 0 && length < (wxFileOffset(1) << 30)) bytes.reserve(static_cast<std::size_t>(length));
    char buffer[65536];
    for (;;) {
        const std::size_t got = in.Read(buffer, sizeof buffer);
        bytes.append(buffer, got);
        // Stop at an error as at the end: a folder or a failing disk never reaches the end.
        if (got < sizeof buffer) return !in.Error();
    }
}

std::string formatRecordLine(const RecordEntry& entry) {
    std::string line;
    for (int i = 0; i < RecordEntry::kFieldCount; ++i) {
        if (i > 0) line += '\t';
        line += '"';
        line += toFileText(entry.field(i));
        line += '"';
    }
    line += nativeLineEnd();
    return line;
}

std::vector<RecordEntry> parseRecordLines(const std::string& bytes) {
    std::vector<RecordEntry> entries;
    // About one entry a line; growing would copy every entry again.
    entries.reserve(
        std::max(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r')) + 1);
    RecordEntry entry;
    int fieldIndex = 0;
    const auto finishEntry = [&] {
        if (!entry.key.empty()) entries.push_back(std::move(entry));
        entry = RecordEntry();
        fieldIndex = 0;
    };
    std::size_t at = 0;
    const std::size_t size = bytes.size();
    while (at < size) {
        while (at < size && isWordBreak(bytes[at])) ++at;
        if (at == size) break;
        std::size_t end = at;
        while (end < size && !isWordBreak(bytes[end])) ++end;
        std::size_t first = at, last = end;
        if (last > first && bytes[last - 1] == '"') --last;
        if (last > first && bytes[first] == '"') ++first;
        entry.field(fieldIndex) = fromFileText(bytes.data() + first, last - first);
        if (++fieldIndex == RecordEntry::kFieldCount) finishEntry();
        at = end;
    }
    // A last line cut short keeps the fields it has.
    if (fieldIndex > 0) finishEntry();
    return entries;
}

} // namespace velyra
