// The record catalogue of the two local database schemas: every record type with its size,
// every key field with where its parts sit in the record and in the key value, and the table
// of numbered data and key files. The engine is told this schema when a database is opened.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dbengine.h"

namespace ldb {

const DbSchema& CommonSchema();
const DbSchema& IndividualSchema();

// The schema of a database by its name: "ComRiziDOZA" and the rebuild's "TempComRiziDOZA" are
// common databases; every other name ("User<id>", "TempUser<id>", "IdvRiziDOZA") is individual.
const DbSchema& SchemaForDatabase(const std::string& name);

// Makes <folder>/<name>.dbd, the whole database, for the schema of that name, as the installer
// does for the database root and the INITIAL folder. Engine status.
int CreateDatabaseFiles(const std::filesystem::path& folder, const std::string& name);

// The catalogue's entries; null when unknown. A key is always taken with its schema.
const DbRecordDesc* FindRecordDesc(const DbSchema& schema, int rectype);
const DbKeyDesc* FindKeyDesc(const DbSchema& schema, int field);

}  // namespace ldb
