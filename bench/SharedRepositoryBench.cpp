// The shared case repository on a throwaway local PostgreSQL server:
// uploading and downloading 100 ten-minute records (ECG+ICG and voice) beside
// psql copying the same bytes with COPY, and listing 100,000 cases with a filter.
#include "LongRecordFiles.h"
#include "central/PgConnection.h"
#include "central/SharedRepository.h"
#include "central/SharedSchema.h"
#include "storage/RecordsIndex.h"
#include "support/ThrowawayPostgres.h"
#include "wxUtility/BigEndian.h"

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace velyra;
using namespace velyra::central;

constexpr int kRecords = 100;
constexpr int kListedCases = 100000;

const fs::path kRoot = fs::temp_directory_path() / ("velyra-bench-shared-" + std::to_string(::getpid()));

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Fixture {
    std::unique_ptr<test::ThrowawayPostgres> cluster;
    fs::path source = kRoot / "source";
    fs::path copyFile = kRoot / "files.copy";
    std::vector<RecordEntry> entries;
    std::size_t bytes = 0;
    std::string failure;

    Fixture() {
        // Durable (fsync on) unless VELYRA_BENCH_NO_FSYNC is set: without it the
        // figures show the software path alone, free of the disk's flush latency.
        cluster = std::make_unique<test::ThrowawayPostgres>(std::getenv("VELYRA_BENCH_NO_FSYNC") == nullptr);
        if (!cluster->running()) {
            failure = cluster->missingReason() + cluster->startFailure();
            return;
        }
        // Loadable records, as a pull checks them: ECG+ICG and voice, 200 events.
        const std::vector<wxString> keys = bench::writeLongRecords(source, kRecords);
        const std::string previous = fs::current_path();
        fs::current_path(source);
        {
            RecordsIndex index;
            std::string copy("PGCOPY\n\377\r\n\0", 11);
            copy.append(8, '\0'); // flags, header extension length
            for (const wxString& wxKey : keys) {
                const std::string key(wxKey.utf8_str());
                for (const std::string extension : {"dat", "evt", "au", "header"}) {
                    std::ifstream in(source / "Repository" / (key + "." + extension), std::ios::binary);
                    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    bytes += content.size();
                    // One COPY row per file, in PostgreSQL's binary COPY format.
                    uint8_t field[4];
                    velyra::writeBe16(field, 3);
                    copy.append(reinterpret_cast<char*>(field), 2);
                    for (const std::string* value : {&key, &extension, &content}) {
                        velyra::writeBe32(field, static_cast<uint32_t>(value->size()));
                        copy.append(reinterpret_cast<char*>(field), 4);
                        copy += *value;
                    }
                }
                entries.push_back(index.GetRecords()[index.FindRecord(wxKey)]);
            }
            copy += "\377\377";
            writeBytes(copyFile, copy);
        }
        fs::current_path(previous);
        PgConnection owner;
        Status status = owner.open(cluster->conninfo());
        if (status.ok()) status = SharedSchema::migrate(owner);
        if (!status.ok()) {
            failure = status.message;
            return;
        }
        // The same bytes in a table of the same shape, for COPY.
        owner.exec("CREATE TABLE copy_files (record_key text, extension text, content bytea,"
                   " PRIMARY KEY (record_key, extension))");
        owner.exec("ALTER TABLE copy_files ALTER COLUMN content SET STORAGE EXTERNAL");
    }

    ~Fixture() {
        cluster.reset();
        std::error_code ignored;
        fs::remove_all(kRoot, ignored);
    }

    void sql(const std::string& statement) {
        PgConnection owner;
        if (owner.open(cluster->conninfo()).ok()) owner.exec(statement);
    }

    // The pull needs the records on the server whether or not the push ran before it.
    std::string ensurePushed() {
        PgConnection connection;
        Status status = connection.open(cluster->conninfo());
        if (!status.ok()) return status.message;
        const PgResult present = connection.exec("SELECT count(*) FROM velyra.record_files");
        if (present.ok() && present.value(0, 0) == std::to_string(4 * kRecords)) return std::string();
        connection.exec("TRUNCATE velyra.records CASCADE");
        const std::string previous = fs::current_path();
        fs::current_path(source);
        SharedRepository shared(connection);
        for (const RecordEntry& entry : entries)
            if (status = shared.push(entry, false); !status.ok()) break;
        fs::current_path(previous);
        return status.message;
    }

    bool psql(const std::string& command) {
        const std::string line = cluster->binDir() + "/psql -q -X '" + cluster->conninfo() + "' -c \"" + command +
                                 "\" >/dev/null";
        return std::system(line.c_str()) == 0;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) {
    if (!fixture().failure.empty()) {
        state.SkipWithError(fixture().failure.c_str());
        return false;
    }
    return true;
}

void reportBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().bytes));
    state.counters["records"] = kRecords;
}

// Pushes every record into an emptied repository and tells how long the push
// took (the emptying not counted); the failure, or empty.
std::string pushAll(Fixture& f, PgConnection& connection, double& seconds) {
    f.sql("TRUNCATE velyra.records CASCADE");
    f.sql("CHECKPOINT");
    fs::current_path(f.source);
    const auto started = std::chrono::steady_clock::now();
    std::string failed;
    const Status stopped = SharedRepository(connection).push(f.entries, false, {},
                                                             [&](const SharedRepository::PushResult& r) {
        if (!r.status.ok() || r.alreadyThere) failed = r.key + ": " + r.status.message;
    });
    if (!stopped.ok()) failed = stopped.message;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fs::current_path(kRoot);
    return failed;
}

void BM_VelyraPush100Records(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    PgConnection connection;
    connection.open(f.cluster->conninfo());
    for (auto _ : state) {
        double seconds = 0;
        if (const std::string failed = pushAll(f, connection, seconds); !failed.empty()) {
            state.SkipWithError(failed.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    reportBytes(state);
}

void BM_PsqlCopyIn100Records(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.sql("TRUNCATE copy_files");
        f.sql("CHECKPOINT");
        state.ResumeTiming();
        if (!f.psql("\\copy copy_files FROM '" + f.copyFile.string() + "' WITH (FORMAT binary)"))
            state.SkipWithError("psql COPY FROM failed");
    }
    reportBytes(state);
}

// Pulls every record into a fresh working folder and tells how long the pull
// took (the clearing of the folder left by the previous one not counted);
// the failure, or empty.
std::string pullAll(Fixture& f, PgConnection& connection, double& seconds) {
    const fs::path target = kRoot / "target";
    fs::current_path(kRoot);
    fs::remove_all(target);
    fs::create_directories(target);
    fs::current_path(target);
    const auto started = std::chrono::steady_clock::now();
    RecordsIndex index;
    std::vector<std::string> keys;
    for (const RecordEntry& entry : f.entries) keys.push_back(std::string(entry.key.utf8_str()));
    std::string failed;
    const Status stopped = SharedRepository(connection).pull(keys, index, {}, [&](const SharedRepository::PullResult& r) {
        if (!r.status.ok() || r.alreadyThere) failed = r.key + ": " + r.status.message;
    });
    if (!stopped.ok()) failed = stopped.message;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fs::current_path(kRoot);
    return failed;
}

void BM_VelyraPull100Records(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    PgConnection connection;
    connection.open(f.cluster->conninfo());
    if (const std::string failed = f.ensurePushed(); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    for (auto _ : state) {
        double seconds = 0;
        if (const std::string failed = pullAll(f, connection, seconds); !failed.empty()) {
            state.SkipWithError(failed.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    reportBytes(state);
}

bool copyOut(Fixture& f) {
    return f.psql("\\copy copy_files TO '" + (kRoot / "out.copy").string() + "' WITH (FORMAT binary)");
}

bool fillCopyTable(Fixture& f) {
    f.sql("TRUNCATE copy_files");
    if (!f.psql("\\copy copy_files FROM '" + f.copyFile.string() + "' WITH (FORMAT binary)")) return false;
    f.sql("CHECKPOINT");
    return true;
}

// The pull and psql's COPY out taken in turns, the order changing each
// round, so that a machine whose load drifts weighs on both alike; the
// ratio is the median of the rounds'.
void BM_PullBesideCopyOut(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    PgConnection connection;
    connection.open(f.cluster->conninfo());
    if (const std::string failed = f.ensurePushed(); !failed.empty() || !fillCopyTable(f)) {
        state.SkipWithError(failed.empty() ? "psql COPY FROM failed" : failed.c_str());
        return;
    }
    std::vector<double> pulls, copies, ratios;
    for (auto _ : state) {
        double pull = 0, copy = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool pullTurn = (turn == 0) == (pulls.size() % 2 == 0);
            double seconds = 0;
            std::string failed;
            if (pullTurn) {
                failed = pullAll(f, connection, seconds);
            } else {
                const auto started = std::chrono::steady_clock::now();
                if (!copyOut(f)) failed = "psql COPY TO failed";
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                return;
            }
            (pullTurn ? pull : copy) = seconds;
        }
        pulls.push_back(pull);
        copies.push_back(copy);
        ratios.push_back(pull / copy);
        state.SetIterationTime(pull + copy);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["pull_ms"] = 1000 * median(pulls);
    state.counters["copy_ms"] = 1000 * median(copies);
    state.counters["ratio"] = median(ratios);
}

bool copyIn(Fixture& f) {
    return f.psql("\\copy copy_files FROM '" + f.copyFile.string() + "' WITH (FORMAT binary)");
}

// The push and psql's COPY in taken in turns, as the pull beside COPY out.
void BM_PushBesideCopyIn(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    PgConnection connection;
    connection.open(f.cluster->conninfo());
    std::vector<double> pushes, copies, ratios;
    for (auto _ : state) {
        double push = 0, copy = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool pushTurn = (turn == 0) == (pushes.size() % 2 == 0);
            double seconds = 0;
            std::string failed;
            if (pushTurn) {
                failed = pushAll(f, connection, seconds);
            } else {
                f.sql("TRUNCATE copy_files");
                f.sql("CHECKPOINT");
                const auto started = std::chrono::steady_clock::now();
                if (!copyIn(f)) failed = "psql COPY FROM failed";
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                return;
            }
            (pushTurn ? push : copy) = seconds;
        }
        pushes.push_back(push);
        copies.push_back(copy);
        ratios.push_back(push / copy);
        state.SetIterationTime(push + copy);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["push_ms"] = 1000 * median(pushes);
    state.counters["copy_ms"] = 1000 * median(copies);
    state.counters["ratio"] = median(ratios);
}

void BM_PsqlCopyOut100Records(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    // The same bytes in the table whether or not the copy in ran before.
    if (!fillCopyTable(f)) {
        state.SkipWithError("psql COPY FROM failed");
        return;
    }
    for (auto _ : state) {
        if (!copyOut(f)) state.SkipWithError("psql COPY TO failed");
    }
    reportBytes(state);
}

// 100,000 cases over three years, 400 devices, a third in each review state.
void BM_VelyraList100000Cases(benchmark::State& state) {
    if (!ready(state)) return;
    Fixture& f = fixture();
    static bool filled = false;
    if (!filled) {
        f.sql("TRUNCATE velyra.records CASCADE");
        // Rows alone, without files or trail: past the triggers, as only a superuser can.
        f.sql("DO $$ BEGIN PERFORM set_config('session_replication_role', 'replica', true);"
              " INSERT INTO velyra.records (record_key, record_name, record_type, device_kind, device_serial,"
              " incident_start, organisation, uploaded_by, uploaded_at)"
              " SELECT 'AED' || lpad((10000000 + n % 400)::text, 8, '0') || n, 'Subject' || lpad(n::text, 6, '0'),"
              " 'Subject', 'AED', (10000000 + n % 400)::text,"
              " timestamp '2024-01-01' + n * interval '15 minutes', 'default', '', now()"
              " FROM generate_series(1, " + std::to_string(kListedCases) + ") AS n;"
              // Every case starts as new; reviews move two thirds on, as reviewers would.
              " UPDATE velyra.records SET review_state = (ARRAY['new', 'in review', 'reviewed'])"
              "[1 + substr(record_key, 12)::int % 3]::velyra.review_state WHERE substr(record_key, 12)::int % 3 <> 0;"
              " END $$");
        f.sql("VACUUM ANALYZE velyra.records");
        filled = true;
    }
    PgConnection connection;
    connection.open(f.cluster->conninfo());
    SharedListFilter filter;
    switch (state.range(0)) {
    case 0: filter.state = "new"; filter.since = "2026-06-01"; break;        // open cases of the last months
    case 1: filter.serial = "10000042"; break;                               // one device's history
    case 2: filter.since = "2026-11-01"; filter.until = "2026-12-01"; break; // one month
    case 3: filter.state = "in review"; break;                              // a third of everything
    case 4: filter.since = "2026-09-15"; break;                             // every case since a date
    case 5: break;                                                          // everything
    }
    // 0: the first page; 1: the page after the middle row of all that match; 2: every row at once.
    const int mode = static_cast<int>(state.range(1));
    if (mode == 1) {
        std::vector<SharedRecordRow> all;
        SharedRepository(connection).list(filter, all);
        if (!all.empty()) filter.after = all[all.size() / 2].key;
    }
    filter.limit = mode == 2 ? 0 : kSharedListPageRows;
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<SharedRecordRow> listed;
        bool more = false;
        const Status status = SharedRepository(connection).list(filter, listed, &more);
        if (!status.ok()) {
            state.SkipWithError(status.message.c_str());
            return;
        }
        rows = listed.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_VelyraPush100Records)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_PsqlCopyIn100Records)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_VelyraPull100Records)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_PsqlCopyOut100Records)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PushBesideCopyIn)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_PullBesideCopyOut)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_VelyraList100000Cases)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Args({3, 2})
    ->Args({4, 2})
    ->ArgNames({"filter", "page"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    wxInitializer initializer;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::SetLogLevel(wxLOG_Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::cout << "100 records: " << fixture().bytes / 1e6 << " MB\n";
    return 0;
}
