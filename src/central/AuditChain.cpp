/*
 * Recomputes the audit trail's SHA-256 chain on this side and reports the first row that breaks
 * it. auditRowDigest writes each field as its byte length, a colon and the bytes, then the
 * previous row's digest in hex, so two different splits of the same characters never give the same
 * text. checkAuditChain walks the rows in the order it is given them and carries the previous
 * digest and number forward.
 */
#include "central/AuditChain.h"

#include "security/Sha256.h"

namespace velyra::central {

namespace {

// E.g. "abc" becomes "3:abc", and an empty field becomes "0:".
void appendField(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

} // namespace

std::string auditRowDigest(const AuditRow& row) {
    std::string text;
    for (const std::string* field : {&row.id, &row.at, &row.actor, &row.organisation, &row.key, &row.action,
                                     &row.detail})
        appendField(text, *field);
    appendField(text, HexText(row.previousSha256));
    return Sha256Digest(text);
}

AuditChainCheck checkAuditChain(const std::vector<AuditRow>& rows) {
    AuditChainCheck check;
    // The first row must name 32 zero bytes as its predecessor.
    std::string previous(32, '\0');
    long long previousId = 0;
    for (const AuditRow& row : rows) {
        const long long id = std::stoll(row.id);
        std::string reason;
        if (id != previousId + 1)
            reason = previousId == 0 ? "the trail does not begin at row 1"
                                     : "rows " + std::to_string(previousId + 1) + " to " + std::to_string(id - 1) +
                                           " are missing";
        else if (row.previousSha256 != previous)
            reason = previousId == 0 ? "it does not begin the chain"
                                     : "it does not follow row " + std::to_string(previousId) +
                                           ": that row was changed, or this one was";
        if (!reason.empty()) {
            check.intact = false;
            check.brokenAt = row.id;
            check.reason = "row " + row.id + " does not fit: " + reason;
            return check;
        }
        // A row that is not shown cannot be rehashed here, so its stored digest carries the chain
        // on to the next row.
        previous = row.shown ? auditRowDigest(row) : row.rowSha256;
        previousId = id;
        ++check.rows;
        check.headId = row.id;
    }
    // An empty trail leaves headSha256 empty, not the hex of the 32 zero bytes.
    if (!rows.empty()) check.headSha256 = HexText(previous);
    return check;
}

std::string auditChainDigestOf(const std::vector<AuditRow>& rows, const std::string& id) {
    for (const AuditRow& row : rows)
        if (row.id == id) return HexText(row.shown ? auditRowDigest(row) : row.rowSha256);
    return std::string();
}

} // namespace velyra::central
