#pragma once

#include "central/SharedRecord.h"

#include <string>
#include <vector>

namespace velyra::central {

// The audit trail's hash chain: each row carries the SHA-256 of the row
// before it, taken of the row's fields each preceded by its length in bytes
// (as the server takes it). Walking the chain here, rather than trusting the
// server's word, shows a row changed, removed or slipped in.
struct AuditChainCheck {
    bool intact = true;
    std::size_t rows = 0;
    std::string brokenAt;  // the number of the first row that does not fit
    std::string reason;    // in English, for the console and the log
    std::string headId;    // the last row's number, empty for an empty trail
    std::string headSha256; // the last row's SHA-256 as hex
};

// The SHA-256 (32 raw bytes) of a shown row.
std::string auditRowDigest(const AuditRow& row);
// Walks the whole trail, in order of its numbers.
AuditChainCheck checkAuditChain(const std::vector<AuditRow>& rows);
// The SHA-256 (hex) of the row numbered id, as the chain gives it; empty when there is none.
std::string auditChainDigestOf(const std::vector<AuditRow>& rows, const std::string& id);

} // namespace velyra::central
