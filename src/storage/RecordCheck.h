#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace velyra {

// True for a name a record's files can carry: letters, digits and
// underscores, as the devices name incidents, and not longer than any real one.
bool IsRecordKey(const wxString& key);

// Whether the record "<key>" in the folder loads as the program loads a saved
// record: a header of one or two format-8 signals in its own "<key>.dat",
// with a stated length no longer than a day; a signal file of exactly that
// length whose every frame reads and whose checksums match; an event file of
// whole records; a voice file, when there is one, in Sun audio form and no
// longer than a day. Otherwise false, with the reason in `why`.
bool CheckRecordLoads(const wxString& folder, const wxString& key, wxString& why);

// The same check in two halves, for a caller that holds the header and the
// signal file in memory: the header and the signals from those bytes, with
// the verdict and reason CheckRecordLoads gives for them...
bool CheckRecordSignals(const wxString& key, const std::string& headerText, const std::uint8_t* signalBytes,
                        std::size_t size, wxString& why);
// ...and the event and voice files from the folder.
bool CheckRecordEventsAndVoice(const wxString& folder, const wxString& key, wxString& why);

} // namespace velyra
