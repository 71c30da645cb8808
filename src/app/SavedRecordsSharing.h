#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

namespace velyra {

class ProgressReporter;
class RecordsIndex;
struct RecordEntry;

namespace central {
class PgConnection;
}

// The saved-records page's side of the shared repository: one connection for
// the run, opened on first use from the connection setting (asking for a
// password the server wants and ~/.pgpass lacks), the review state of each
// local record, and the transfers with progress and cancel.
class SavedRecordsSharing {
public:
    // Asks for a password; empty to give up. Tests replace it.
    using PasswordPrompt = std::function<std::string(const std::string& user)>;

    SavedRecordsSharing(wxWindow* parent, std::function<wxString()> serverSetting);
    ~SavedRecordsSharing();

    // Makes the progress shown while a slow server is awaited. Tests replace it.
    using ProgressFactory = std::function<std::unique_ptr<ProgressReporter>()>;

    void setPasswordPrompt(PasswordPrompt prompt) { prompt_ = std::move(prompt); }
    void setProgressFactory(ProgressFactory factory) { progressFactory_ = std::move(factory); }
    bool configured() const { return !serverSetting_().empty(); }
    bool connected() const;
    // Opens the connection when it is not open, without blocking the window:
    // after a moment a progress window counts down the timeout and offers
    // Cancel. False with the reason shown (nothing shown when cancelled).
    bool Connect();
    // Opening the saved-records page: one quiet attempt a run when a server
    // is set, so the shared column fills; a failure is only logged and no
    // password is asked for (the first shared action asks). True when it connected.
    bool ConnectOnce();

    // The shown state of a record: its review state, "Not uploaded", or
    // empty while no connection is open.
    wxString StateText(const wxString& key) const;
    // Reads the states of these keys when connected; a failure closes the connection quietly.
    void RefreshStates(const std::vector<wxString>& keys);

    // Each shows its own result or failure and returns whether everything went through.
    bool Upload(const std::vector<RecordEntry>& entries, bool deidentify, ProgressReporter& progress);
    bool Fetch(const std::vector<std::string>& keys, RecordsIndex& index, ProgressReporter& progress);
    bool MarkReviewed(const std::vector<wxString>& keys, const wxString& note);
    // The audit trail as the login may read it; false with the reason shown.
    bool Audit(std::vector<central::AuditRow>& rows);
    // One page of the shared records a filter selects, for the fetch dialog.
    central::Status List(const central::SharedListFilter& filter, std::vector<central::SharedRecordRow>& rows,
                         bool& more);

private:
    central::Status WaitForConnection(central::PgConnection& connection, const std::string& conninfo,
                                      const std::string* password);
    // A lost connection is closed so the next action reconnects.
    void Forget(const central::Status& status);
    void ShowFailure(const central::Status& status, const wxString& caption);
    // Once a run: a connection in plain text or to an unverified server is warned of.
    void WarnOfTransport();

    wxWindow* parent_;
    std::function<wxString()> serverSetting_;
    PasswordPrompt prompt_;
    ProgressFactory progressFactory_;
    std::unique_ptr<central::PgConnection> connection_;
    std::map<std::string, std::string> states_;
    bool triedOnce_ = false;
    bool warned_ = false;
};

} // namespace velyra
