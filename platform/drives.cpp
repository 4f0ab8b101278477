/*
 * Answers which drive letters exist and what type each has, from the data folder's one-letter
 * subfolders and the drives.ini table. A root string is first reduced to an upper-case letter,
 * then checked against the folders, and the table is consulted last, so a table line alone creates
 * no drive. Nothing is cached: folder and table are read again on each query.
 */
#include "platform/drives.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Accepts a bare letter, optionally followed by a colon and one slash, and gives it in upper case;
// "d:/" gives 'D'. Longer paths such as "C:\Temp" give 0.
char DriveLetterOf(std::string_view root) {
    if (root.empty() || std::isalpha(static_cast<unsigned char>(root[0])) == 0) return 0;
    const std::string_view rest = root.substr(1);
    if (!rest.empty() && rest != ":" && rest != ":\\" && rest != ":/") return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
}

UINT TypeNamed(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "fixed") return DRIVE_FIXED;
    if (name == "removable") return DRIVE_REMOVABLE;
    if (name == "remote") return DRIVE_REMOTE;
    if (name == "optical" || name == "cdrom") return DRIVE_CDROM;
    if (name == "ramdisk") return DRIVE_RAMDISK;
    return DRIVE_UNKNOWN;
}

// Stripping '\r' lets a table with Windows line ends be read.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The type the table gives letter, DRIVE_UNKNOWN when it gives none (a missing table gives none).
UINT TableType(char letter) {
    std::ifstream in(DriveTypeTable());
    std::string line;
    UINT type = DRIVE_UNKNOWN;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const auto eq = line.find('=');
        // The key may take the same shapes as a root, so "d:" and "D" both match 'D'.
        if (eq == std::string::npos || DriveLetterOf(Trim(line.substr(0, eq))) != letter) continue;
        // The last line with a known type wins; an unknown type name leaves an earlier one in
        // force.
        if (const UINT t = TypeNamed(Trim(line.substr(eq + 1))); t != DRIVE_UNKNOWN) type = t;
    }
    return type;
}

}  // namespace

fs::path DriveTypeTable() { return ConfigFolder() / "drives.ini"; }

std::vector<char> DriveLetters() {
    std::vector<char> letters{'C'};
    std::error_code ec;
    // With the error code a missing data folder ends the loop at once instead of throwing, leaving
    // just C.
    for (fs::directory_iterator it(DataFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 1 || !it->is_directory(ec)) continue;
        const char letter = DriveLetterOf(name);
        // Folders "d" and "D" can exist side by side on a case-sensitive disk; the letter is
        // listed once.
        if (letter != 0 && std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

UINT GetDriveType(std::string_view root) {
    const char letter = DriveLetterOf(root);
    if (letter == 0) return DRIVE_NO_ROOT_DIR;
    const std::vector<char> letters = DriveLetters();
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) return DRIVE_NO_ROOT_DIR;
    const UINT type = TableType(letter);
    return type == DRIVE_UNKNOWN ? DRIVE_FIXED : type;
}

}  // namespace platform
