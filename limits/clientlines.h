// The text lines of the client masters' files, apart from any dialog: the fixed-column lines that
// Save writes, the comma-separated upload lines and their lines in the ".out" result file, and
// the 48-byte records of the client backup. Bytes in, bytes out; the checks that need the local
// database stay with the dialog.
#pragma once

#include <string>
#include <vector>

namespace clientlines {

// An upload line cut at its commas: up to fieldCount fields (account, name, participant, PAN and,
// for the debarred clients, symbol) in upper case with their trailing blanks cut. An empty field
// between two commas keeps its place, so a later field never moves up into it.
struct UPLOAD_LINE {
    std::vector<std::string> fields;  // always fieldCount entries; missing ones empty
    int commas = 0;
    bool badlyFormed = false;  // no comma, or more than fieldCount commas
};
UPLOAD_LINE ParseUploadLine(const std::string& line, int fieldCount);

// The line of a refused upload line in the result file: the line as read, a comma unless it
// already ends with one, then the code (no line end).
std::string RefusedLine(const std::string& line, int code);

// One Save line without its line end: each text blank-padded to its width and followed by a
// comma; a longer text is written whole (the line grows rather than a text being cut).
std::string SaveLine(const std::vector<std::pair<std::string, size_t>>& columns);

// One backup record of a client: account (10), name (25), participant (12), one blank.
std::string BackupRecord(const std::string& account, const std::string& name, const std::string& participant);

// Letters and digits only (a blank, "_" and every byte above 127 are neither).
bool IsAlnumText(const std::string& text);
// A name: letters, digits and blanks, the blanks only between words.
bool IsNameText(const std::string& text);
// The text without its leading and trailing blanks.
std::string TrimBlanks(const std::string& text);
// The file's lines without their line ends (LF or CR LF); a last line without a line end
// counts, an empty file has none.
std::vector<std::string> SplitLines(const std::string& bytes);
// The result file of an upload: the path with everything from its last "." replaced by ".out".
std::string ResultPath(const std::string& path);

}  // namespace clientlines
