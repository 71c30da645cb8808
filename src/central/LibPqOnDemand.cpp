// The PostgreSQL client library, loaded the first time the shared repository
// is used rather than when the program starts: it and what it needs (Kerberos,
// LDAP, TLS; some twenty libraries) would otherwise be mapped and relocated on
// every start, for a feature many installations never turn on.
//
// Each libpq call this program makes is defined here with libpq's own
// signature and passed on to the library. Without the library, a connection
// fails with the reason logged; nothing else can be reached without one.

#include <libpq-fe.h>

#include <wx/dynlib.h>
#include <wx/log.h>

namespace {

#ifdef __WINDOWS__
const char* const kLibPq = "libpq.dll";
#else
// The versioned name, as the runtime package installs it.
const char* const kLibPq = "libpq.so.5";
#endif

// Loaded on the first call only, and C++ initialises the local static once even with several
// threads; a failure is kept as null, so later calls neither try the load again nor log again.
wxDynamicLibrary* libpq() {
    static wxDynamicLibrary* const library = [] {
        auto* lib = new wxDynamicLibrary;
        {
            wxLogNull quiet; // the reason is logged below, once
            // wxDL_NOW resolves every symbol while loading, so a library whose dependencies are
            // missing fails here rather than at a later call; wxDL_VERBATIM keeps wx from adding a
            // prefix or suffix to the name.
            lib->Load(kLibPq, wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET);
        }
        if (!lib->IsLoaded()) {
            wxLogError("The PostgreSQL client library %s could not be loaded: the shared repository is unavailable",
                       kLibPq);
            delete lib;
            return static_cast<wxDynamicLibrary*>(nullptr);
        }
        // Never unloaded, since the forwarders below keep function pointers into it in their
        // statics.
        return lib; // kept loaded until the process ends
    }();
    return library;
}

// Null when the library is absent or lacks the function; the log is silenced so that a missing
// symbol is not reported as an error.
template <typename F> F* symbol(const char* name) {
    wxDynamicLibrary* lib = libpq();
    if (!lib) return nullptr;
    wxLogNull quiet;
    return reinterpret_cast<F*>(lib->GetSymbol(name));
}

} // namespace

// `real` is libpq's function of the same name, or null without the library.
#define VELYRA_LIBPQ(name) static auto* const real = symbol<decltype(::name)>(#name)

extern "C" {

// Each forwarder looks up its libpq function once, in its own local static, and without it returns
// what libpq gives on failure: here a null connection, which callers treat as out of memory.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    VELYRA_LIBPQ(PQconnectdbParams);
    return real ? real(keywords, values, expand_dbname) : nullptr;
}

PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    VELYRA_LIBPQ(PQconnectStartParams);
    return real ? real(keywords, values, expand_dbname) : nullptr;
}

PostgresPollingStatusType PQconnectPoll(PGconn* conn) {
    VELYRA_LIBPQ(PQconnectPoll);
    // PGRES_POLLING_FAILED makes a caller that is polling stop at once.
    return real ? real(conn) : PGRES_POLLING_FAILED;
}

int PQsocket(const PGconn* conn) {
    VELYRA_LIBPQ(PQsocket);
    // -1 is libpq's own answer when there is no socket.
    return real ? real(conn) : -1;
}

PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    VELYRA_LIBPQ(PQconninfoParse);
    if (real) return real(conninfo, errmsg);
    // There is no error text to hand back, and callers free *errmsg, so it is set to null.
    if (errmsg) *errmsg = nullptr;
    return nullptr;
}

void PQconninfoFree(PQconninfoOption* connOptions) {
    VELYRA_LIBPQ(PQconninfoFree);
    if (real) real(connOptions);
}

void PQfreemem(void* ptr) {
    VELYRA_LIBPQ(PQfreemem);
    if (real) real(ptr);
}

ConnStatusType PQstatus(const PGconn* conn) {
    VELYRA_LIBPQ(PQstatus);
    return real ? real(conn) : CONNECTION_BAD;
}

char* PQerrorMessage(const PGconn* conn) {
    VELYRA_LIBPQ(PQerrorMessage);
    // Callers read the message as a C string, so an empty one is returned rather than null; it is
    // static and never freed.
    static char none[] = "";
    return real ? real(conn) : none;
}

char* PQuser(const PGconn* conn) {
    VELYRA_LIBPQ(PQuser);
    return real ? real(conn) : nullptr;
}

char* PQhost(const PGconn* conn) {
    VELYRA_LIBPQ(PQhost);
    return real ? real(conn) : nullptr;
}

int PQsslInUse(PGconn* conn) {
    VELYRA_LIBPQ(PQsslInUse);
    return real ? real(conn) : 0;
}

PQconninfoOption* PQconninfo(PGconn* conn) {
    VELYRA_LIBPQ(PQconninfo);
    return real ? real(conn) : nullptr;
}

int PQconnectionNeedsPassword(const PGconn* conn) {
    VELYRA_LIBPQ(PQconnectionNeedsPassword);
    return real ? real(conn) : 0;
}

int PQconnectionUsedPassword(const PGconn* conn) {
    VELYRA_LIBPQ(PQconnectionUsedPassword);
    return real ? real(conn) : 0;
}

PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
    VELYRA_LIBPQ(PQtransactionStatus);
    // PQTRANS_UNKNOWN is libpq's answer for a bad connection.
    return real ? real(conn) : PQTRANS_UNKNOWN;
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
    VELYRA_LIBPQ(PQsetNoticeProcessor);
    return real ? real(conn, proc, arg) : nullptr;
}

void PQfinish(PGconn* conn) {
    VELYRA_LIBPQ(PQfinish);
    if (real) real(conn);
}

PGresult* PQexec(PGconn* conn, const char* query) {
    VELYRA_LIBPQ(PQexec);
    return real ? real(conn, query) : nullptr;
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    VELYRA_LIBPQ(PQexecParams);
    return real ? real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)
                : nullptr;
}

int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    VELYRA_LIBPQ(PQputCopyData);
    return real ? real(conn, buffer, nbytes) : -1;
}

int PQputCopyEnd(PGconn* conn, const char* errormsg) {
    VELYRA_LIBPQ(PQputCopyEnd);
    return real ? real(conn, errormsg) : -1;
}

PGresult* PQgetResult(PGconn* conn) {
    VELYRA_LIBPQ(PQgetResult);
    return real ? real(conn) : nullptr;
}

char* PQescapeIdentifier(PGconn* conn, const char* str, size_t len) {
    VELYRA_LIBPQ(PQescapeIdentifier);
    return real ? real(conn, str, len) : nullptr;
}

ExecStatusType PQresultStatus(const PGresult* res) {
    VELYRA_LIBPQ(PQresultStatus);
    // A missing library reads as a failed command.
    return real ? real(res) : PGRES_FATAL_ERROR;
}

char* PQresultErrorMessage(const PGresult* res) {
    VELYRA_LIBPQ(PQresultErrorMessage);
    static char none[] = "";
    return real ? real(res) : none;
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
    VELYRA_LIBPQ(PQresultErrorField);
    return real ? real(res, fieldcode) : nullptr;
}

char* PQcmdStatus(PGresult* res) {
    VELYRA_LIBPQ(PQcmdStatus);
    static char none[] = "";
    return real ? real(res) : none;
}

int PQntuples(const PGresult* res) {
    VELYRA_LIBPQ(PQntuples);
    return real ? real(res) : 0;
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    VELYRA_LIBPQ(PQgetvalue);
    static char none[] = "";
    // An empty value with the length 0 from PQgetlength lets PgResult::value build an empty
    // string.
    return real ? real(res, tup_num, field_num) : none;
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    VELYRA_LIBPQ(PQgetlength);
    return real ? real(res, tup_num, field_num) : 0;
}

int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    VELYRA_LIBPQ(PQgetisnull);
    // Reports every field as null without the library.
    return real ? real(res, tup_num, field_num) : 1;
}

void PQclear(PGresult* res) {
    VELYRA_LIBPQ(PQclear);
    if (real) real(res);
}

} // extern "C"
