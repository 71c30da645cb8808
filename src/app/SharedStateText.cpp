/*
 * Turns review states and failure statuses from the shared repository into translated text for the
 * interface.
 */
#include "app/SharedStateText.h"

#include <wx/intl.h>

namespace velyra {

wxString SharedStateText(const std::string& state) {
    if (state == "new") return _("New");
    if (state == "in review") return _("In review");
    if (state == "reviewed") return _("Reviewed");
    // Any other string, including the empty one, reads as not uploaded.
    return _("Not uploaded");
}

wxString SharedFailureText(const central::Status& status) {
    wxString sentence;
    switch (status.outcome) {
    // Success yields empty text with no detail.
    case central::Outcome::Ok: return wxString();
    case central::Outcome::Unreachable:
        sentence = _("The shared repository cannot be reached, or the connection to it was lost.\n"
                     "Nothing of the unfinished record was kept on either side. Check the network and try again.");
        break;
    case central::Outcome::Refused: sentence = _("The shared repository refused the request."); break;
    case central::Outcome::NotFound: sentence = _("The record was not found."); break;
    case central::Outcome::LocalFailure: sentence = _("A file of the local repository could not be read or written."); break;
    case central::Outcome::Cancelled: sentence = _("Cancelled. Nothing of the unfinished record was kept."); break;
    }
    // The detail follows a blank line; when the message is empty, the text ends with the two
    // newlines.
    return sentence + "\n\n" + wxString::FromUTF8(status.message.c_str());
}

} // namespace velyra
