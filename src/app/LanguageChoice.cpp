#include "app/LanguageChoice.h"

#include "storage/SafeReplaceFile.h"

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include <cstdio>

namespace velyra {

const InterfaceLanguage kInterfaceLanguages[8] = {
    {"English", wxLANGUAGE_ENGLISH},
    {"French", wxLANGUAGE_FRENCH},
    {"German", wxLANGUAGE_GERMAN},
    {"Italian", wxLANGUAGE_ITALIAN},
    {"Spanish", wxLANGUAGE_SPANISH},
    {"Brazilian", wxLANGUAGE_PORTUGUESE_BRAZILIAN},
    {"Turkish", wxLANGUAGE_TURKISH},
    {"Russian", wxLANGUAGE_RUSSIAN},
};

const char kLanguageChoiceFile[] = "langChoice.txt";

namespace {
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

int languageForWord(const std::string& word) {
    for (const auto& l : kInterfaceLanguages)
        if (word == l.fileName) return l.language;
    return wxLANGUAGE_DEFAULT;
}

std::string fileNameForLanguage(int language) {
    for (const auto& l : kInterfaceLanguages)
        if (language == l.language) return l.fileName;
    return std::string();
}

std::string firstWord(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && isSeparator(text[begin])) ++begin;
    std::size_t end = begin;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    return text.substr(begin, end - begin);
}

std::string readLanguageChoice(const wxString& path, int systemLanguage) {
    const std::string systemName = fileNameForLanguage(systemLanguage);

    // Written anew, never through a link left at the name: a missing file
    // as the system's language, a blank one with it added.
    if (!wxFileExists(path)) {
        return SafeReplaceFile::writeWhole(path, systemName) ? systemName : std::string();
    }
    std::string content;
    {
        wxFFile file(path, "rb");
        if (!file.IsOpened()) return std::string();
        char buffer[256];
        std::size_t n;
        while ((n = file.Read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
    }
    const std::string word = firstWord(content);
    if (word.empty() && !systemName.empty()) SafeReplaceFile::writeWhole(path, content + systemName);
    return word;
}

} // namespace velyra
