#include "events/EventCatalogue.h"

#include "events/CatalogueCodePage.h"

#include <wx/log.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace velyra {
namespace {

const char kRevisionPrefix[] = "#\t$Revision: ";
constexpr int kFieldCount = 10;
constexpr int kLastRevisionLine = 3;

// Lines end in LF, CR LF or CR; the last one needs no line end.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(current);
    return lines;
}

// A run of tabs is one separator and edge tabs make no field, so no field is empty.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == '\t') { ++pos; continue; }
        const std::size_t end = line.find('\t', pos);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        fields.push_back(line.substr(pos, stop - pos));
        pos = stop;
    }
    return fields;
}

// Unsigned-long parsing of the whole field, as strtoul reads it.
bool parseUnsigned(const std::string& field, unsigned long& value) {
    if (field.empty()) return false;
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return false;
    value = v;
    return true;
}

// Columns 3 to 9 lose their first and last character when they open with a quote.
std::string unquote(const std::string& field) {
    if (field.empty() || field[0] != '"') return field;
    if (field.size() < 2) return std::string();
    return field.substr(1, field.size() - 2);
}

EventCodeEntry::ParamKind paramKindOf(const std::string& column) {
    if (column == "-") return EventCodeEntry::ParamKind::None;
    if (column == "i") return EventCodeEntry::ParamKind::Int;
    if (column == "b") return EventCodeEntry::ParamKind::Bool;
    if (column == "l") return EventCodeEntry::ParamKind::Long;
    return EventCodeEntry::ParamKind::Table;
}

EventCodeEntry::TriState triStateOf(const std::string& column) {
    if (column == "true") return EventCodeEntry::TriState::Yes;
    if (column == "-") return EventCodeEntry::TriState::Unset;
    return EventCodeEntry::TriState::No;
}

} // namespace

EventCatalogue::EventCatalogue(const std::string& path) : EventCatalogue(path, catalogueLanguageOf(path)) {}

EventCatalogue::EventCatalogue(const std::string& path, const std::string& language)
    : language_(language), codePage_(catalogueCodePage(language)) {
    load(path);
}

EventCatalogue::EventCatalogue(FromText, const std::string& language)
    : language_(language), codePage_(catalogueCodePage(language)) {}

EventCatalogue EventCatalogue::fromText(const std::string& text, const std::string& language) {
    EventCatalogue catalogue(FromText{}, language);
    catalogue.parse(text);
    return catalogue;
}

void EventCatalogue::load(const std::string& path) {
    revision_ = "Unknown";
    loaded_ = false;

    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    parse(text);
}

void EventCatalogue::parse(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    for (std::size_t count = 0; count < lines.size(); ++count) {
        const std::string& line = lines[count];
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (count <= kLastRevisionLine && line.compare(0, sizeof kRevisionPrefix - 1, kRevisionPrefix) == 0) {
                const std::string rest = line.substr(sizeof kRevisionPrefix - 1);
                revision_ = rest.size() >= 2 ? rest.substr(0, rest.size() - 2) : std::string();
            }
            continue;
        }
        parseEntryLine(line);
    }

    loaded_ = true;
    wxLogInfo("Read %d codes from config file\n", entryCount());
}

void EventCatalogue::parseEntryLine(const std::string& line) {
    std::vector<std::string> f = splitFields(line);
    if (static_cast<int>(f.size()) != kFieldCount) return;
    for (int column = 3; column <= 9; ++column) f[column - 1] = unquote(f[column - 1]);

    unsigned long code = 0;
    if (parseUnsigned(f[1], code)) lastCode_ = code; else code = lastCode_;
    unsigned long style = 0;
    if (parseUnsigned(f[9], style)) lastStyle_ = style; else style = lastStyle_;

    const bool isEvent = f[0] == "event";
    const EventCodeEntry::ParamKind paramKind = paramKindOf(f[3]);
    std::string tableName = "ERROR";
    if (paramKind == EventCodeEntry::ParamKind::Table) tableName = f[3];
    else if (!isEvent) tableName = f[0];

    entries_.emplace_back(isEvent ? EventCodeEntry::Kind::Event : EventCodeEntry::Kind::SubCode,
                          tableName, static_cast<int>(code), f[2], paramKind, f[4] == "true",
                          f[5] == "true", catalogueTextAsUtf8(f[6], codePage_),
                          f[7] == "-" ? std::string() : catalogueTextAsUtf8(f[7], codePage_),
                          triStateOf(f[8]), static_cast<int>(style));
}

const EventCodeEntry* EventCatalogue::findEvent(int code) const {
    for (const auto& e : entries_)
        if (e.isEvent() && e.code() == code) return &e;
    return nullptr;
}

const EventCodeEntry* EventCatalogue::findMnemonic(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.mnemonic() == name) return &e;
    return nullptr;
}

const EventCodeEntry* EventCatalogue::findSubCode(const std::string& tableName, int code) const {
    for (const auto& e : entries_)
        if (!e.isEvent() && e.code() == code && e.tableName() == tableName) return &e;
    return nullptr;
}

} // namespace velyra
