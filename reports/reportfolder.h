// The reports folder of a market, where its report, data and request files and replay.sto lie.
#pragma once

#include <string>

// As the terminal names it: the report drive (the log drive when none is set) and ":", then
// "\RazeVuroData-KWL\CMReports" (market 0) or "\ZortCOData-KWL\COReports" (market 1), then "\".
// Empty when neither drive is set.
std::string ReportFolderText(int market);
// A name in that folder on this machine; empty when the folder maps nowhere.
std::string ReportFolderPath(int market, const std::string& name = {});
