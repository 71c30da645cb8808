#pragma once

#include "events/EventCodeEntry.h"

#include <wx/fontenc.h>

#include <string>
#include <vector>

namespace velyra {

// The meaning of every event code, read once from a tab-separated catalogue
// file ("zeloptions.conf"). The program names events by mnemonic only and
// learns their codes here, so another device numbering needs only another file.
class EventCatalogue {
public:
    // Loads the file at once; the object exists whether or not that worked.
    // Display texts are held as UTF-8: one that is not valid UTF-8 is read in
    // the code page of the catalogue's language, which a file named
    // "<language>_zeloptions.conf" gives unless a language is passed.
    explicit EventCatalogue(const std::string& path);
    EventCatalogue(const std::string& path, const std::string& language);
    // The catalogue a file holding `text` would give, for text that does not
    // come from a file.
    static EventCatalogue fromText(const std::string& text, const std::string& language);

    bool isLoaded() const { return loaded_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    const std::string& revision() const { return revision_; }
    const std::string& language() const { return language_; }
    const std::vector<EventCodeEntry>& entries() const { return entries_; }

    // Linear scans in file order: the earliest matching line wins; nullptr for none.
    const EventCodeEntry* findEvent(int code) const;
    const EventCodeEntry* findMnemonic(const std::string& name) const;
    const EventCodeEntry* findSubCode(const std::string& tableName, int code) const;

private:
    struct FromText {};
    EventCatalogue(FromText, const std::string& language);
    void load(const std::string& path);
    void parse(const std::string& text);
    void parseEntryLine(const std::string& line);

    std::vector<EventCodeEntry> entries_;
    bool loaded_ = false;
    std::string revision_ = "Unknown";
    std::string language_;
    wxFontEncoding codePage_ = wxFONTENCODING_CP1252;
    // Fall-backs for unparsable code and style columns.
    unsigned long lastCode_ = 999;
    unsigned long lastStyle_ = 999;
};

} // namespace velyra
