// The application log ".\appln.log": one time-stamped entry per failure of the database layer,
// the interactive channel or the security graph.
#pragma once

#include <filesystem>
#include <string>

// Where ".\appln.log" lives on this machine (empty when it cannot be mapped).
std::filesystem::path ApplicationLogPath();

// Formats one entry: an empty line, " ERROR: Time: hh:mm:ss  Date: dd/mm/yyyy ", then a blank,
// the text and a line break. Numbers are blank-padded to two places.
std::string FormatApplicationLogEntry(int hour, int minute, int second, int day, int month, int year,
                                      const std::string& text);

// Appends one entry at the local time; when the file cannot be opened, shows
// "Error opening Application Log File." and the entry is lost.
void AppendApplicationLog(const std::string& text);
