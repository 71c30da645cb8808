/*
 * Extracts help from README.md and shows it as plain text. Only lines between the start and end
 * markers are kept; markdown marks are stripped and source-wrapped lines are joined into one line
 * per paragraph, while fenced code is indented instead. NewUserHelpWindow tries each data folder's
 * README in turn and shows the first that yields any help in a read-only window. ShowUserHelp
 * falls back to a message listing every path tried.
 */
#include "app/UserHelp.h"

#include "storage/ProgramFolders.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <sstream>

namespace velyra {
namespace {

const char kHelpStarts[] = "<!-- help -->";
const char kHelpEnds[] = "<!-- /help -->";

// Headings lose their hashes, emphasis and code its marks: the text is read, not rendered.
std::string plainLine(std::string line) {
    // "## Setup" gives hashes 2 with a space at line[2], so three characters go and "Setup" stays.
    // "#tag" has no space and a line of only hashes gives npos; both are kept.
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes != std::string::npos && hashes > 0 && line[hashes] == ' ') line.erase(0, hashes + 1);
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The extra ++i, together with the loop's own step, skips both stars of "**"; a lone star
        // is kept.
        if (line.compare(i, 2, "**") == 0) {
            ++i;
            continue;
        }
        if (line[i] == '`') continue;
        out += line[i];
    }
    return out;
}

// A line that begins a block of its own: a heading, an item, a table row.
bool beginsBlock(const std::string& line) {
    // An empty line counts as a block, so a blank line ends a paragraph and nothing joins onto it.
    return line.empty() || line[0] == '#' || line[0] == '|' || line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0;
}

} // namespace

std::string userHelpText(const std::string& readme) {
    std::istringstream in(readme);
    std::string line, out;
    bool inside = false, fence = false;
    bool joinable = false; // the last line ends a paragraph's line the next may continue
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF line endings, so the markers below still match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Markers must fill the whole line. Lines outside them are dropped, and several marked
        // sections are joined in file order.
        if (line == kHelpStarts) {
            inside = true;
            continue;
        }
        if (line == kHelpEnds) {
            inside = false;
            continue;
        }
        if (!inside) continue;
        // The fence lines themselves are dropped; clearing joinable keeps the line after a fence
        // from joining onto code.
        if (line.rfind("```", 0) == 0) {
            fence = !fence;
            joinable = false;
            continue;
        }
        if (fence) {
            // Code keeps its marks and its breaks, indented four spaces.
            out += "    " + line + "\n";
            continue;
        }
        // The README's lines are broken for its source; the window wraps them itself.
        const bool block = beginsBlock(line);
        if (joinable && !block) {
            // out.back() is the newline of the line before; a space replaces it, so "Open the" and
            // "file." become "Open the file.".
            out.back() = ' ';
            out += plainLine(line) + "\n";
            continue;
        }
        out += plainLine(line) + "\n";
        // Headings and table rows never take a continuation, but an item such as "- x" does, so
        // its wrapped next line joins it.
        joinable = !line.empty() && line[0] != '#' && line[0] != '|';
    }
    // Trailing blank lines shrink to one newline; text of only newlines, or none, gives empty,
    // which the window treats as no help.
    const std::size_t end = out.find_last_not_of('\n');
    return end == std::string::npos ? std::string() : out.substr(0, end + 1) + "\n";
}

std::vector<wxString> userHelpFiles() {
    std::vector<wxString> files;
    for (const wxString& folder : dataFolders(runningProgramFolder())) {
        wxFileName file(folder, "README.md");
        // Paths are listed whether or not the file exists; absolute paths make the not-found
        // message readable.
        file.MakeAbsolute();
        files.push_back(file.GetFullPath());
    }
    return files;
}

std::unique_ptr<wxDialog> NewUserHelpWindow(wxWindow* parent) {
    std::string help;
    for (const wxString& path : userHelpFiles()) {
        wxFFile file(path, "rb");
        wxString text;
        // An unreadable file, or one with no marked help, moves on to the next folder.
        if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8)) continue;
        help = userHelpText(std::string(text.utf8_str()));
        if (!help.empty()) break;
    }
    if (help.empty()) return nullptr;
    auto dialog = std::make_unique<wxDialog>(parent, wxID_ANY, _("Velyra Help"), wxDefaultPosition, wxDefaultSize,
                                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "help");
    auto* text = new wxTextCtrl(dialog.get(), wxID_ANY, wxString::FromUTF8(help), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
    const int line = text->GetCharHeight();
    // The minimum size counts in character heights, 40 wide and 28 high.
    text->SetMinSize(wxSize(line * 40, line * 28));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 8);
    // wxID_CANCEL closes the modal dialog without a handler of its own.
    auto* close = new wxButton(dialog.get(), wxID_CANCEL, _("Close"));
    close->SetDefault();
    sizer->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizerAndFit(sizer);
    dialog->CentreOnParent();
    close->SetFocus();
    return dialog;
}

void ShowUserHelp(wxWindow* parent) {
    // The dialog is destroyed when help goes out of scope after ShowModal returns.
    if (std::unique_ptr<wxDialog> help = NewUserHelpWindow(parent)) {
        help->ShowModal();
        return;
    }
    wxMessageBox(wxString::Format(_("The help (README.md) was not found in:\n%s"), joinPaths(userHelpFiles())),
                 _("Velyra Help"), wxOK | wxICON_INFORMATION, parent);
}

} // namespace velyra
