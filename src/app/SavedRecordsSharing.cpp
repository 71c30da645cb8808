#include "app/SavedRecordsSharing.h"

#include "app/ProgressDialogReporter.h"
#include "app/SharedStateText.h"
#include "central/PgConnection.h"
#include "central/SharedRepository.h"
#include "storage/RecordEntry.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/intl.h>
#include <wx/time.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace velyra {

namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Steps of one record's transfer: the row, up to four files, the commit.
constexpr int kStepsPerRecord = 6;

// A connection quicker than this shows no progress window.
constexpr int kQuietConnectMs = 300;

const wxString& caption() {
    static const wxString text = _("Shared Repository");
    return text;
}

} // namespace

SavedRecordsSharing::SavedRecordsSharing(wxWindow* parent, std::function<wxString()> serverSetting)
    : parent_(parent), serverSetting_(std::move(serverSetting)) {
    progressFactory_ = [this] { return std::make_unique<ProgressDialogReporter>(parent_); };
    prompt_ = [this](const std::string& user) {
        wxPasswordEntryDialog ask(parent_,
                                  wxString::Format(_("Password of the database user %s:"), wxString::FromUTF8(user.c_str())),
                                  caption());
        return ask.ShowModal() == wxID_OK ? utf8(ask.GetValue()) : std::string();
    };
}

SavedRecordsSharing::~SavedRecordsSharing() = default;

bool SavedRecordsSharing::connected() const { return connection_ && connection_->isOpen(); }

bool SavedRecordsSharing::Connect() {
    if (connected()) return true;
    const wxString server = serverSetting_();
    if (server.empty()) {
        wxMessageBox(_("No shared repository is set for this workstation.\n"
                       "Set its connection in Change Settings."),
                     caption(), wxOK | wxICON_INFORMATION, parent_);
        return false;
    }
    auto connection = std::make_unique<central::PgConnection>();
    const std::string conninfo = utf8(server);
    central::Status status = WaitForConnection(*connection, conninfo, nullptr);
    if (status.outcome == central::Outcome::Refused && connection->needsPassword() && prompt_) {
        std::string password = prompt_(connection->attemptUser());
        if (!password.empty()) status = WaitForConnection(*connection, conninfo, &password);
        std::fill(password.begin(), password.end(), '\0');
    }
    if (status.outcome == central::Outcome::Cancelled) {
        wxLogMessage("Shared repository: %s", status.message);
        return false;
    }
    if (!status.ok()) {
        wxLogMessage("Shared repository: %s", status.message);
        ShowFailure(status, caption());
        return false;
    }
    connection_ = std::move(connection);
    WarnOfTransport();
    return true;
}

bool SavedRecordsSharing::ConnectOnce() {
    if (triedOnce_ || connected() || !configured()) return false;
    triedOnce_ = true;
    auto connection = std::make_unique<central::PgConnection>();
    const central::Status status = WaitForConnection(*connection, utf8(serverSetting_()), nullptr);
    if (!status.ok()) {
        wxLogMessage("Shared repository: %s", status.message);
        return false;
    }
    connection_ = std::move(connection);
    WarnOfTransport();
    return true;
}

void SavedRecordsSharing::WarnOfTransport() {
    if (warned_ || !connection_) return;
    const std::string warning = connection_->transportWarning();
    if (warning.empty()) return;
    warned_ = true;
    wxLogMessage("Shared repository: %s", warning);
    const wxString advice = _("Set sslmode=verify-full in the shared repository setting (Change Settings).");
    const wxString text =
        connection_->transport() == central::PgConnection::Transport::Plain
            ? _("The connection to the shared repository is not encrypted: patient data crosses the network in "
                "plain text.")
            : wxString::Format(_("The shared repository's certificate is not verified (sslmode=%s): another server "
                                 "could pose as it."),
                               wxString::FromUTF8(connection_->sslMode().c_str()));
    wxMessageBox(text + "\n\n" + advice, caption(), wxOK | wxICON_WARNING, parent_);
}

central::Status SavedRecordsSharing::WaitForConnection(central::PgConnection& connection, const std::string& conninfo,
                                                       const std::string* password) {
    central::Status status = connection.startOpen(conninfo, password);
    if (!status.ok()) return status;
    // The window keeps answering while the server does not; a bar counting
    // down the connection timeout, with Cancel, shows once it takes a while.
    const int timeoutMs = central::PgConnection::connectTimeoutSeconds(conninfo) * 1000;
    const wxLongLong started = wxGetLocalTimeMillis();
    std::unique_ptr<ProgressReporter> progress;
    while (connection.pollOpen(status, 50)) {
        const int elapsed = static_cast<int>((wxGetLocalTimeMillis() - started).GetValue());
        if (elapsed >= timeoutMs) {
            connection.close();
            return central::Status::of(central::Outcome::Unreachable,
                                       "cannot connect to the shared repository: no answer within " +
                                           std::to_string(timeoutMs / 1000) + " s");
        }
        if (!progress && elapsed >= kQuietConnectMs) {
            progress = progressFactory_();
            progress->open(caption(), _("Connecting to the shared repository..."), timeoutMs, true);
        }
        if (progress && !progress->update(elapsed)) {
            connection.close();
            return central::Status::of(central::Outcome::Cancelled, "connecting to the shared repository: cancelled");
        }
    }
    if (progress) progress->close();
    return status;
}

void SavedRecordsSharing::Forget(const central::Status& status) {
    if (status.outcome == central::Outcome::Unreachable) {
        connection_.reset();
        states_.clear();
    }
}

void SavedRecordsSharing::ShowFailure(const central::Status& status, const wxString& title) {
    wxMessageBox(SharedFailureText(status), title, wxOK | wxICON_ERROR, parent_);
}

wxString SavedRecordsSharing::StateText(const wxString& key) const {
    if (!connected()) return wxString();
    const auto found = states_.find(utf8(key));
    return SharedStateText(found == states_.end() ? std::string() : found->second);
}

void SavedRecordsSharing::RefreshStates(const std::vector<wxString>& keys) {
    if (!connected()) return;
    std::vector<std::string> wanted;
    for (const wxString& key : keys) wanted.push_back(utf8(key));
    const central::Status status = central::SharedRepository(*connection_).reviewStates(wanted, states_);
    if (!status.ok()) {
        wxLogMessage("Shared repository: %s", status.message);
        Forget(status);
    }
}

bool SavedRecordsSharing::Audit(std::vector<central::AuditRow>& rows) {
    if (!Connect()) return false;
    const central::Status status = central::SharedRepository(*connection_).audit({}, rows);
    if (status.ok()) return true;
    wxLogMessage("Shared repository: %s", status.message);
    Forget(status);
    ShowFailure(status, _("Audit trail"));
    return false;
}

central::Status SavedRecordsSharing::List(const central::SharedListFilter& filter,
                                          std::vector<central::SharedRecordRow>& rows, bool& more) {
    if (!Connect()) return central::Status::of(central::Outcome::Unreachable, "not connected");
    const central::Status status = central::SharedRepository(*connection_).list(filter, rows, &more);
    Forget(status);
    return status;
}

bool SavedRecordsSharing::Upload(const std::vector<RecordEntry>& entries, bool deidentify,
                                 ProgressReporter& progress) {
    if (!Connect()) return false;
    central::SharedRepository shared(*connection_);
    int step = 0, uploaded = 0, unchanged = 0;
    wxString problems;
    central::Status stopped;
    progress.open(_("Upload"), _("Uploading records to the shared repository..."),
                  static_cast<int>(entries.size()) * kStepsPerRecord, true);
    for (const RecordEntry& entry : entries) {
        const int recordStart = step;
        bool alreadyThere = false;
        const central::Status status = shared.push(entry, deidentify, [&] {
            const wxString message = entry.recordName;
            return progress.update(++step, &message);
        }, &alreadyThere);
        step = recordStart + kStepsPerRecord;
        if (status.ok()) {
            ++(alreadyThere ? unchanged : uploaded);
            continue;
        }
        wxLogMessage("Shared repository: %s", status.message);
        if (status.outcome == central::Outcome::Unreachable || status.outcome == central::Outcome::Cancelled) {
            stopped = status;
            break;
        }
        problems += entry.recordName + ": " + wxString::FromUTF8(status.message.c_str()) + "\n";
    }
    progress.close();
    Forget(stopped);
    wxString summary = wxString::Format(_("Uploaded: %d\nAlready in the shared repository: %d"), uploaded, unchanged);
    if (!problems.empty()) summary += "\n\n" + _("Not uploaded:") + "\n" + problems;
    if (!stopped.ok()) {
        wxMessageBox(summary + "\n\n" + SharedFailureText(stopped), _("Upload"), wxOK | wxICON_ERROR, parent_);
        return false;
    }
    wxMessageBox(summary, _("Upload"), wxOK | (problems.empty() ? wxICON_INFORMATION : wxICON_WARNING), parent_);
    return problems.empty();
}

bool SavedRecordsSharing::Fetch(const std::vector<std::string>& keys, RecordsIndex& index, ProgressReporter& progress) {
    if (!Connect()) return false;
    central::SharedRepository shared(*connection_);
    int step = 0, fetched = 0, unchanged = 0;
    wxString problems;
    central::Status stopped;
    progress.open(_("Fetch from shared repository"), _("Fetching records from the shared repository..."),
                  static_cast<int>(keys.size()) * 2, true);
    // Two steps a record: its row, then its files.
    const central::Status status = shared.pull(keys, index, [&] { return progress.update(++step); },
                                               [&](const central::SharedRepository::PullResult& result) {
        if (result.status.ok()) {
            ++(result.alreadyThere ? unchanged : fetched);
            return;
        }
        wxLogMessage("Shared repository: %s", result.status.message);
        problems += wxString::FromUTF8(result.status.message.c_str()) + "\n";
    });
    if (!status.ok()) {
        wxLogMessage("Shared repository: %s", status.message);
        stopped = status;
    }
    progress.close();
    Forget(stopped);
    wxString summary = wxString::Format(_("Fetched: %d\nAlready in the local repository: %d"), fetched, unchanged);
    if (!problems.empty()) summary += "\n\n" + _("Not fetched:") + "\n" + problems;
    if (!stopped.ok()) {
        wxMessageBox(summary + "\n\n" + SharedFailureText(stopped), _("Fetch from shared repository"),
                     wxOK | wxICON_ERROR, parent_);
        return false;
    }
    wxMessageBox(summary, _("Fetch from shared repository"),
                 wxOK | (problems.empty() ? wxICON_INFORMATION : wxICON_WARNING), parent_);
    return problems.empty();
}

bool SavedRecordsSharing::MarkReviewed(const std::vector<wxString>& keys, const wxString& note) {
    if (!Connect()) return false;
    central::SharedRepository shared(*connection_);
    const std::string noteText = utf8(note);
    for (const wxString& key : keys) {
        const central::Status status = shared.review(utf8(key), "reviewed", &noteText);
        if (status.ok()) continue;
        wxLogMessage("Shared repository: %s", status.message);
        Forget(status);
        if (status.outcome == central::Outcome::NotFound) {
            wxMessageBox(wxString::Format(_("%s is not in the shared repository. Upload it first."), key), _("Mark reviewed"),
                         wxOK | wxICON_WARNING, parent_);
        } else {
            ShowFailure(status, _("Mark reviewed"));
        }
        return false;
    }
    return true;
}

} // namespace velyra
