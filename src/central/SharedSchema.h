#pragma once

#include "central/SharedStatus.h"

#include <string>
#include <vector>

namespace velyra::central {

class PgConnection;

// The shared repository's tables, roles and rights, created and upgraded by
// numbered migrations. Each migration runs in one transaction with the
// version it reaches, so a database is always at a whole version; concurrent
// upgrades wait for each other.
class SharedSchema {
public:
    // The roles that "grant" hands out, each with the least rights its work needs.
    enum class Role { Uploader, Reviewer, Administrator };

    static int latestVersion();
    // Applies the migrations the database lacks; the versions applied go to applied.
    // Refused when the database is newer than this program.
    static Status migrate(PgConnection& connection, std::vector<int>* applied = nullptr);
    // The version the database is at; 0 when the repository is not set up.
    static Status currentVersion(PgConnection& connection, int& version);

    // "uploader", "reviewer", "administrator"; false for anything else.
    static bool parseRole(const std::string& name, Role& role);
    static const char* databaseRoleName(Role role);
    // Makes a login a member of one of the roles in an organisation (empty:
    // the only one the granting login administers, or, for the owner, the
    // only one there is), and records that in the audit trail. The owner may
    // make anyone anything and names new organisations this way; an
    // administrator makes uploaders and reviewers of their own.
    static Status grant(PgConnection& connection, Role role, const std::string& login,
                        const std::string& organisation = {}, std::string* grantedIn = nullptr);
};

} // namespace velyra::central
