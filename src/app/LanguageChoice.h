#pragma once

#include <wx/string.h>

#include <string>

namespace velyra {

// The interface language is the first word of "langChoice.txt".
struct InterfaceLanguage {
    const char* fileName; // the word as the file holds it
    int language;         // wxLanguage
};

extern const InterfaceLanguage kInterfaceLanguages[8];
extern const char kLanguageChoiceFile[];

// The language a word selects: exact, case-sensitive names; anything else is
// the system's language (wxLANGUAGE_DEFAULT).
int languageForWord(const std::string& word);
// The file name of a language, or "" when it is none of the eight.
std::string fileNameForLanguage(int language);
// The first word of a text: leading blanks, tabs and line ends skipped,
// stopping at the next of them.
std::string firstWord(const std::string& text);

// Creates the file when it is missing (holding the system language's name when
// that is one of the eight, otherwise nothing), reads its first word and, when
// that is empty, appends the system language's name. Returns the word read.
std::string readLanguageChoice(const wxString& path, int systemLanguage);

} // namespace velyra
