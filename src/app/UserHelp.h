#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxDialog;
class wxWindow;

namespace velyra {

// The user's help is the README's user sections: the parts between
// "<!-- help -->" and "<!-- /help -->", markup left off. Empty when it marks none.
std::string userHelpText(const std::string& readme);

// Where the README is looked for: each data folder's "README.md".
std::vector<wxString> userHelpFiles();

// The window showing the user's help; null when no README holds it.
std::unique_ptr<wxDialog> NewUserHelpWindow(wxWindow* parent);

// F1: the help window, or a box naming where the README was looked for.
void ShowUserHelp(wxWindow* parent);

} // namespace velyra
