#include "storage/NewRecordTypeDialog.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"

#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;

TEST(NewRecordTypeDialog, AcceptsOnlyNamesEndingInAnAsciiLetter) {
    const wxString invalid = " is not a valid last character.  The last character must be a letter.";
    struct Case { wxString typed; bool accepted; wxString message; };
    const Case cases[] = {
        {"Ward2b", true, ""},
        {"Ward 2", false, "2" + invalid},
        {wxString::FromUTF8("Ward\xc3\xa9"), false, wxString::FromUTF8("\xc3\xa9") + invalid},
        {"", false, "Please enter a record type."},
        {"Ward b", false, "A record type cannot contain blanks, tabs or double quotes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NewRecordTypeDialog dialog(nullptr, "Enter New Record Type");
        dialog.nameField()->SetValue(c.typed);
        if (!c.accepted) ModalExpectations::instance().expect({"Input Error", c.message, wxID_OK, {}});
        EXPECT_EQ(c.accepted, dialog.AcceptTyped());
        EXPECT_EQ(c.accepted ? c.typed : wxString(), dialog.GetTypeName());
        ModalExpectations::instance().verify();
    }
}

TEST(PatientDetailsDialog, NewTypesAreStoredAtOnceAndNamedExactly) {
    test::TempWorkDir dir;
    RecordsIndex index;
    {
        PatientDetailsDialog dialog(nullptr, index, "31/07/2012 14:30:05", "Enter Patient Details");
        EXPECT_EQ("Subject0001", dialog.headerText());

        dialog.AddNewType("Ward");
        EXPECT_EQ("Ward0001", dialog.headerText());
        EXPECT_EQ("Ward", dialog.typeList()->GetStringSelection());
        EXPECT_NE(std::string::npos, dir.read("cache.index").find("Ward\t0"));

        ModalExpectations::instance().expect({"Info", "Record type already exists", wxID_OK, {}});
        dialog.AddNewType("Ward");
        ModalExpectations::instance().verify();

        // Another case is another type: shown and saved under that very name.
        dialog.AddNewType("ward");
        EXPECT_EQ("ward", dialog.typeList()->GetStringSelection());
        EXPECT_EQ("ward0001", dialog.headerText());

        dialog.field(0)->SetValue("Doe");
        dialog.TakeValues();
        const RecordEntry entry = dialog.MakeEntry("AED12345678310712143005", "card-7");
        EXPECT_EQ("ward0001", entry.recordName);
        EXPECT_EQ("Doe", entry.surname);
        EXPECT_EQ("", entry.forename);
        EXPECT_EQ("31/07/2012 14:30:05", entry.eventDateTime);
        EXPECT_EQ("card-7", entry.sourceId);
    }
}

} // namespace
} // namespace velyra
