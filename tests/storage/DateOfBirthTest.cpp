#include "storage/DateOfBirth.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

TEST(DateOfBirth, TakesRealPastDatesAsDayMonthYearOnly) {
    const wxDateTime today(15, wxDateTime::Mar, 2026);
    struct Case {
        const char* typed;
        bool valid;
        const char* stored;
    };
    const Case cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"31/07/1990", true, "31/07/1990"},
        {" 4/5/1970 ", true, "04/05/1970"},
        {"29/02/2000", true, "29/02/2000"},
        {"01/01/1900", true, "01/01/1900"},
        {"15/03/2026", true, "15/03/2026"},
        {"32/13/1990", false, ""},
        {"31/04/1990", false, ""},
        {"29/02/1900", false, ""},
        {"29/02/2001", false, ""},
        {"00/01/1990", false, ""},
        {"31/12/1899", false, ""},
        {"16/03/2026", false, ""}, // after today
        {"31/07/90", false, ""},
        {"31/07/01990", false, ""},
        {"1990-07-31", false, ""},
        {"31.07.1990", false, ""},
        {"31/07/1990/1", false, ""},
        {"+1/07/1990", false, ""},
        {"31/07/199O", false, ""},
        {"born 1990", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bool valid = !c.valid;
        EXPECT_EQ(wxString(c.stored), normaliseDateOfBirth(c.typed, today, valid));
        EXPECT_EQ(c.valid, valid);
    }
}

} // namespace
} // namespace velyra
