#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// "records export-edf|export-wfdb|export-csv|export-json|report KEY... --out DIR"
bool isRecordExportVerb(const std::string& verb);
int runRecordExport(const std::string& verb, Args& args);

extern const char kRecordExportHelp[];

} // namespace velyra::cli
