// The machine's drives as the terminal and the installer see them. The drive letters of the
// Windows paths land in one-letter folders of the data folder (platform/paths.h), so those folders
// are the drives: C always, whether its folder exists yet or not, and every other one-letter
// folder there. Every drive is fixed unless the table <config>/drives.ini gives it another type,
// one line each: "D=removable", "E=remote", "F=optical" (or "cdrom"), "G=ramdisk", "H=fixed".
// Lines that are empty, start with ';' or '#', or name no known type are skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

namespace platform {

// <config>/drives.ini: the types of the drives that are not fixed.
std::filesystem::path DriveTypeTable();

// The drive letters, upper case, in alphabetical order; C is always among them.
std::vector<char> DriveLetters();

// The type of the drive a root names ("C:\", "c:", "C"; any other shape: DRIVE_NO_ROOT_DIR, as
// is a letter that is not a drive).
UINT GetDriveType(std::string_view root);

}  // namespace platform
