#pragma once

#include <wx/dialog.h>

#include <memory>

class wxListCtrl;
class wxStaticText;

namespace velyra {

class RecordsIndex;
class RecordTrash;

// "Deleted Records": the records in the repository's trash, with Restore
// for the selected ones and Empty Trash (after the password) for all.
class DeletedRecordsDialog : public wxDialog {
public:
    enum { ID_RESTORE = 6201, ID_EMPTY = 6202 };

    DeletedRecordsDialog(wxWindow* parent, RecordsIndex& index);
    ~DeletedRecordsDialog() override;

    wxListCtrl* list() const { return list_; }
    // The buttons' actions; tests call them directly.
    void RestoreSelected();
    void EmptyTrash();
    // Whether a restore changed the saved records (the page refills then).
    bool restored() const { return restored_; }

private:
    void Fill();

    RecordsIndex& index_;
    std::unique_ptr<RecordTrash> trash_;
    wxListCtrl* list_ = nullptr;
    bool restored_ = false;
};

} // namespace velyra
