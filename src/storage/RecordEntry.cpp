#include "storage/RecordEntry.h"

#include "storage/RecordLimits.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <algorithm>

namespace velyra {
namespace {

bool isAscii(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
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
    // UTF-8 whatever the system's code page: the files are the same on every system.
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

bool readFileInPieces(const wxString& path, const std::function<void(const char*, std::size_t)>& sink) {
    wxLogNull quiet; // the callers log one line of their own
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return false;
    std::vector<char> buffer(65536);
    for (;;) {
        const std::size_t got = in.Read(buffer.data(), buffer.size());
        if (got > 0) sink(buffer.data(), got);
        // Stop at an error as at the end: a folder or a failing disk never reaches the end.
        if (got < buffer.size()) return !in.Error();
    }
}

bool readWholeFile(const wxString& path, std::string& bytes) {
    bytes.clear();
    return readFileInPieces(path, [&](const char* data, std::size_t size) { bytes.append(data, size); });
}

std::string formatRecordLine(const RecordEntry& entry) {
    std::string line;
    for (int i = 0; i < RecordEntry::kFieldCount; ++i) {
        if (i > 0) line += '\t';
        line += '"';
        line += toFileText(entry.field(i));
        line += '"';
    }
    line += '\n';
    return line;
}

void RecordLineReader::keepRefused(RefusedSink sink, std::size_t keepBytes) {
    refusedSink_ = std::move(sink);
    keepBytes_ = keepBytes;
}

void RecordLineReader::feed(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            endLine();
        } else if (!tooLong_) {
            if (line_.size() < limits::kIndexLineBytes) {
                line_ += c;
            } else {
                tooLong_ = true; // the rest of the line is not parsed
                if (refusedSink_ && !refusedLost_) longLine_.swap(line_);
                line_.clear();
                if (refusedSink_ && !refusedLost_) longLine_ += c;
            }
        } else if (refusedSink_ && !refusedLost_) {
            if (longLine_.size() < keepBytes_) {
                longLine_ += c;
            } else {
                refusedLost_ = true;
                std::string().swap(longLine_);
            }
        }
    }
}

void RecordLineReader::finish() { endLine(); }

void RecordLineReader::refuse(std::string& line) {
    ++refused_;
    if (!refusedSink_ || refusedLost_) return;
    if (line.size() > keepBytes_) {
        refusedLost_ = true;
        return;
    }
    keepBytes_ -= line.size();
    refusedSink_(std::move(line));
}

void RecordLineReader::endLine() {
    const bool tooLong = tooLong_;
    tooLong_ = false;
    std::string line;
    line.swap(line_);
    if (tooLong) {
        std::string whole;
        whole.swap(longLine_);
        refuse(whole);
        return;
    }
    if (line.empty()) return;
    if (line.find('\0') != std::string::npos) {
        refuse(line);
        return;
    }
    RecordEntry entry;
    int fieldIndex = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == '\t') ++at;
        if (at == line.size()) break;
        std::size_t end = line.find('\t', at);
        if (end == std::string::npos) end = line.size();
        std::size_t first = at, last = end;
        if (last > first && line[last - 1] == '"') --last;
        if (last > first && line[first] == '"') ++first;
        if (fieldIndex == RecordEntry::kFieldCount || last - first > limits::kIndexFieldBytes) {
            refuse(line);
            return;
        }
        entry.field(fieldIndex++) = fromFileText(line.data() + first, last - first);
        at = end;
    }
    if (!entry.key.empty()) sink_(std::move(entry));
}

std::vector<RecordEntry> parseRecordLines(const std::string& bytes, std::size_t* refusedLines) {
    std::vector<RecordEntry> entries;
    RecordLineReader reader([&](RecordEntry&& entry) { entries.push_back(std::move(entry)); });
    reader.feed(bytes.data(), bytes.size());
    reader.finish();
    if (refusedLines) *refusedLines = reader.refusedLines();
    return entries;
}

} // namespace velyra
