/*
 * Tests the dialog that names a new record type and the dialog that takes a patient's details, by
 * calling their accept methods directly instead of pressing buttons. Each case sets field text
 * through accessors such as nameField and field(i). Every message box a refusal should raise is
 * declared through ModalExpectations before the call, and verify afterwards checks that exactly
 * those boxes appeared. The details dialog works on a RecordsIndex created inside a TempWorkDir,
 * so a type it adds is written to that folder's cache.index, which the test reads back. Each table
 * of cases uses SCOPED_TRACE to name the input that failed.
 */
#include "storage/NewRecordTypeDialog.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"

#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;

TEST(NewRecordTypeDialog, AcceptsOnlyNamesEndingInAnAsciiLetter) {
    // The offending character is put in front of this tail, so "Ward 2" gives "2 is not a valid
    // last character...".
    const wxString invalid = " is not a valid last character.  The last character must be a letter.";
    struct Case { wxString typed; bool accepted; wxString message; };
    // "Ward 2" shows that the last-character rule is reported before the rule on blanks, while
    // "Ward b" passes it and reaches the blank rule. The UTF-8 accented letter is refused even
    // though it is a letter, and it appears in the message as it was typed. A digit inside the
    // name, as in "Ward2b", is allowed.
    const Case cases[] = {
        {"Ward2b", true, ""},
        {"Ward 2", false, "2" + invalid},
        {wxString::FromUTF8("Ward\xc3\xa9"), false, wxString::FromUTF8("\xc3\xa9") + invalid},
        {"", false, "Please enter a record type."},
        {"Ward b", false, "A record type cannot contain blanks, tabs or double quotes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh dialog for each case, so a name accepted earlier cannot carry over into
        // GetTypeName.
        NewRecordTypeDialog dialog(nullptr, "Enter New Record Type");
        dialog.nameField()->SetValue(c.typed);
        // Only a refusal expects a box; verify also fails if an accepted name raised one.
        if (!c.accepted) ModalExpectations::instance().expect({"Input Error", c.message, wxID_OK, {}});
        EXPECT_EQ(c.accepted, dialog.AcceptTyped());
        // A refused name leaves the dialog's type name empty instead of keeping what was typed.
        EXPECT_EQ(c.accepted ? c.typed : wxString(), dialog.GetTypeName());
        ModalExpectations::instance().verify();
    }
}

TEST(PatientDetailsDialog, NewTypesAreStoredAtOnceAndNamedExactly) {
    test::TempWorkDir dir;
    RecordsIndex index;
    {
        // The third argument is the event time, which MakeEntry passes through unchanged.
        PatientDetailsDialog dialog(nullptr, index, "31/07/2012 14:30:05", "Enter Patient Details");
        // Before any type is added the header shows the next name of the default type, Subject,
        // with a four-digit number.
        EXPECT_EQ("Subject0001", dialog.headerText());

        // AddNewType writes to the index straight away: cache.index already holds the line
        // "Ward\t0" while the dialog is still open, and the header moves to Ward0001.
        dialog.AddNewType("Ward");
        EXPECT_EQ("Ward0001", dialog.headerText());
        EXPECT_EQ("Ward", dialog.typeList()->GetStringSelection());
        EXPECT_NE(std::string::npos, dir.read("cache.index").find("Ward\t0"));

        // A second AddNewType with the same name only raises this box and changes neither the list
        // nor the header.
        ModalExpectations::instance().expect({"Info", "Record type already exists", wxID_OK, {}});
        dialog.AddNewType("Ward");
        ModalExpectations::instance().verify();

        // Another case is another type: shown and saved under that very name.
        dialog.AddNewType("ward");
        // "ward" is added next to "Ward", so type names are compared with their case.
        EXPECT_EQ("ward", dialog.typeList()->GetStringSelection());
        EXPECT_EQ("ward0001", dialog.headerText());

        // Field 0 is the surname and the forename field is left empty, so the entry's forename is
        // "".
        dialog.field(0)->SetValue("Doe");
        // TakeValues copies the fields into the dialog; MakeEntry reads what was taken, not the
        // controls.
        dialog.TakeValues();
        // The key and the source id come from the caller, and the record name comes from the
        // selected type and its counter.
        const RecordEntry entry = dialog.MakeEntry("AED12345678310712143005", "card-7");
        EXPECT_EQ("ward0001", entry.recordName);
        EXPECT_EQ("Doe", entry.surname);
        EXPECT_EQ("", entry.forename);
        EXPECT_EQ("31/07/2012 14:30:05", entry.eventDateTime);
        EXPECT_EQ("card-7", entry.sourceId);
    }
}

// "32/13/1990" is no date: it would be printed beside the ECG as the patient's.
TEST(PatientDetailsDialog, DateOfBirthIsARealDateInTheShownFormatOrEmpty) {
    test::TempWorkDir dir;
    RecordsIndex index;
    PatientDetailsDialog dialog(nullptr, index, "31/07/2012 14:30:05", "Enter Patient Details");
    // The format hint is a separate static text control next to the date-of-birth field, which is
    // field 2.
    ASSERT_NE(nullptr, dialog.dateOfBirthFormat());
    EXPECT_EQ("DD/MM/YYYY", dialog.dateOfBirthFormat()->GetLabel());
    EXPECT_TRUE(dialog.dateOfBirthFormat()->IsShown());
    // Beside the field, on its line.
    const wxRect field = dialog.field(2)->GetRect(), format = dialog.dateOfBirthFormat()->GetRect();
    // The hint starts at or to the right of the field's right edge, and the next two checks
    // require the two to overlap vertically.
    EXPECT_GE(format.GetLeft(), field.GetRight());
    EXPECT_LT(format.GetTop(), field.GetBottom());
    EXPECT_GT(format.GetBottom(), field.GetTop());

    const wxString refusal = "Please enter the date of birth as DD/MM/YYYY (a date from 1900 to today), or leave it empty.";
    struct Case { const char* typed; bool taken; const char* stored; };
    // A date that does not exist, ISO order and a two-digit year are all refused. An empty field
    // is taken. "4/5/1970" is taken and padded to "04/05/1970".
    const Case cases[] = {
        {"32/13/1990", false, ""}, {"1990-07-31", false, ""}, {"31/07/90", false, ""},
        {"", true, ""}, {"4/5/1970", true, "04/05/1970"}, {"31/07/1990", true, "31/07/1990"},
    };
    // One dialog serves every case, so each case sees what the previous one left in the field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.field(2)->SetValue(c.typed);
        if (!c.taken) ModalExpectations::instance().expect({"Input Error", refusal, wxID_OK, {}});
        // On refusal TakeValues shows the box and returns false.
        EXPECT_EQ(c.taken, dialog.TakeValues());
        ModalExpectations::instance().verify();
        if (c.taken) {
            EXPECT_EQ(c.stored, dialog.MakeEntry("AED1", "").dateOfBirth);
            // The padded form is also written back into the field, so the user sees what was
            // stored.
            EXPECT_EQ(c.stored, dialog.field(2)->GetValue());
        } else {
            EXPECT_EQ(c.typed, dialog.field(2)->GetValue()) << "the entry stays for the user to mend";
        }
    }
}

// A field longer than the records index keeps would cost the record its line.
TEST(PatientDetailsDialog, FieldsLongerThanARecordHoldsAreRefusedWithTheirLimit) {
    test::TempWorkDir dir;
    RecordsIndex index;
    PatientDetailsDialog dialog(nullptr, index, "31/07/2012 14:30:05", "Enter Patient Details");
    struct Case {
        int field; // surname, forename, D.O.B., patient ID
        wxString typed;
        const char* refusal; // empty when taken
    };
    const Case cases[] = {
        {0, wxString('a', 5000), "The surname can hold at most 128 characters."},
        {1, wxString('a', 129), "The forename can hold at most 128 characters."},
        {3, wxString(wxUniChar(0x416), 3000), "The patient ID can hold at most 128 characters."},
        {0, wxString(wxUniChar(0x416), 128), ""},
        {3, wxString('7', 128), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Clears the three checked fields so that a long value left by the previous case cannot
        // cause the refusal. The date field stays empty, and empty is accepted.
        for (int i : {0, 1, 3}) dialog.field(i)->SetValue(wxString());
        dialog.field(c.field)->SetValue(c.typed);
        // An empty refusal string marks a case that must be taken.
        const bool taken = *c.refusal == '\0';
        if (!taken) ModalExpectations::instance().expect({"Input Error", c.refusal, wxID_OK, {}});
        EXPECT_EQ(taken, dialog.TakeValues());
        ModalExpectations::instance().verify();
        // Whether the text was taken or refused, the field keeps it unchanged.
        EXPECT_EQ(c.typed, dialog.field(c.field)->GetValue()); // kept for the user to shorten
    }
}

} // namespace
} // namespace velyra
