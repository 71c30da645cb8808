#pragma once

#include "cli/CliCommon.h"

#include <wx/datetime.h>
#include <wx/string.h>

namespace velyra {
class Incident;
class IncidentInfo;
}

namespace velyra::cli {

struct PatientFields {
    std::string type = "Subject", surname, forename, dob, patientId;
};

// Takes "--type --surname --forename --dob --patient-id"; true when any was given.
bool takePatientFields(Args& args, PatientFields& patient);
// The event date text of a downloaded incident, as the viewer shows and stores it.
wxString eventDateText(const wxDateTime& start);
// As the program's Save: refused when the record exists, then the repository
// files, then the index entry. Prints "saved<TAB>record name"; returns an exit status.
int saveAsRecord(Incident& incident, const IncidentInfo& info, const PatientFields& patient);

} // namespace velyra::cli
