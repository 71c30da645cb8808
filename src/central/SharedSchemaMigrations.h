#pragma once

#include <vector>

namespace velyra::central {

// One step of the shared repository's schema: the statements that take a
// database from the version before to this one. Never edit a released step;
// add the next one.
struct SchemaMigration {
    int version;
    const char* description;
    std::vector<const char*> statements;
};

const std::vector<SchemaMigration>& schemaMigrations();
// The statements of version 3 (SharedSchemaVersion3.cpp).
const std::vector<const char*>& schemaVersion3();

} // namespace velyra::central
