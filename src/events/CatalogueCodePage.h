#pragma once

#include <wx/fontenc.h>

#include <string>

namespace velyra {

// The 8-bit code page a catalogue in this language is written in when it is
// not UTF-8 ("tr" Windows-1254, "ru" Windows-1251, the western languages
// Windows-1252). The language is an interface code such as "de" or "pt_BR".
wxFontEncoding catalogueCodePage(const std::string& language);

// The language of a catalogue file named "<language>_zeloptions.conf"; empty
// for any other name.
std::string catalogueLanguageOf(const std::string& path);

// Catalogue text as UTF-8: kept as it is when it is valid UTF-8, else read in
// the code page.
std::string catalogueTextAsUtf8(const std::string& bytes, wxFontEncoding codePage);

} // namespace velyra
