#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <cstdio>

namespace velyra {

// Every file and folder the program creates comes from here: created
// exclusively, never through a link someone else placed at its name (in a
// folder others may write to, as one under /tmp), and private to its user
// whatever the umask: files 0600, folders 0700. A folder its owner shares
// on purpose -- its set-group-ID bit set, as `chmod 2770` does -- passes its
// group's permissions on to what is created in it.
// The optional problem receives a sentence for the user when a call fails.

// Creates the file, which must not exist yet; a link at its name is refused.
bool CreateNewFile(const wxString& path, wxFile& file, wxString* problem = nullptr);
// The same as a C stream open for writing, for writers built on one; null on failure.
std::FILE* CreateNewStream(const wxString& path, wxString* problem = nullptr);
// A file written anew under its name: an earlier plain file of that name is
// removed first (as "wb" would have emptied it), a link there is refused.
std::FILE* ReplaceWithNewStream(const wxString& path, wxString* problem = nullptr);
// A new file "<stem><6 unpredictable letters><suffix>", created as above;
// the name chosen goes to path.
bool CreateUniqueFile(const wxString& stem, const wxString& suffix, wxFile& file, wxString& path,
                      wxString* problem = nullptr);

// A file the program keeps writing under one name (the log), created when
// missing, emptied first unless appended to. Refused when it is a link, not
// a plain file, another user's (unless of the group of a folder shared on
// purpose), or has more names than this one (a hard link to someone's file).
// Null on failure.
std::FILE* OpenOwnFileForWriting(const wxString& path, bool append, wxString* problem = nullptr);

// Makes sure the folder exists: a missing one (and, with parents, the missing
// folders above it) is created with the private mode; one that exists keeps
// its own. False when it cannot be made, or when a link stands at its name.
bool MakePrivateFolder(const wxString& path, bool withParents = false, wxString* problem = nullptr);
// An existing folder usable for private files: this user's own, not a link,
// and closed to everyone else (0700).
bool IsOwnPrivateFolder(const wxString& path);
// A new private folder "<stem><unpredictable letters>"; empty on failure.
wxString MakeUniquePrivateFolder(const wxString& stem);

// Whether a symbolic link (on Windows, any reparse point) stands at the path.
bool IsLink(const wxString& path);
// The message that refuses to write through such a link.
wxString LinkRefusal(const wxString& path);
// Letters for unpredictable names.
wxString UnpredictableLetters(int count);

} // namespace velyra
