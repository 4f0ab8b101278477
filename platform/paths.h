// Where the terminal keeps its files at run time, and how the Windows-style paths that the
// terminal's code builds ("C:\ZortCOData-KWL\...", ".\appln.log") land inside that root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// All are read from the environment on every call (tests switch $ZORTCO_HOME between cases).
// $ZORTCO_HOME when set, else the XDG data folder ~/.local/share/zortco.
std::filesystem::path RuntimeRoot();
// RuntimeRoot's spelling, without a path built for it (asked at every slip).
const std::string& RuntimeRootText();
// $ZORTCO_HOME/config, else ~/.config/zortco: holds registry.ini.
std::filesystem::path ConfigFolder();
// $ZORTCO_HOME/data, else ~/.local/share/zortco: the drives and relative paths map under it.
std::filesystem::path DataFolder();
// <RuntimeRoot>/run: lock files of running programs.
std::filesystem::path RunFolder();

// Creates the runtime root, the config, data and run folders (mode 0700) when missing.
// False when one of them cannot be made.
bool EnsureFolders();

// Maps a Windows path onto the data folder:
//   "C:\ZortCOData-KWL\x"  -> <data>/C/ZortCOData-KWL/x   (drive letter upper-cased as a folder)
//   ".\appln.log", "a\b"   -> <data>/appln.log, <data>/a/b
// Backslashes and slashes both separate; empty and "." components are dropped and ".." goes up
// one level. Each component that already exists on disk is matched without regard to case (an
// existing "zortcodata-kwl" serves "ZortCOData-KWL"); the rest is kept as written.
// nullopt for any path that could leave the data folder: too many "..", a rooted or absolute
// path ("\x", "/x"), a UNC path, a drive other than one letter, a ':' elsewhere, a NUL byte, or
// an empty path.
std::optional<std::filesystem::path> MapPath(std::string_view windowsPath);

// The Windows folder as the terminal's paths name it ("C:\WINDOWS"); MapPath places it in the data
// folder like any other drive path.
std::string WindowsDirectory();

// Finds an entry of folder named like name without regard to case (exact spelling first).
// The name as given when nothing matches or the folder cannot be read.
std::filesystem::path FindNameNoCase(const std::filesystem::path& folder, const std::string& name);

// Writes all of bytes to the open file fd (a write a signal cut short goes on); false on an error.
bool WriteAllBytes(int fd, const std::string& bytes);

// Flushes a file, or a folder's entries (a rename in it), to the disk; false when it cannot.
bool SyncPath(const std::filesystem::path& path, bool folder);

// Replaces target by a whole new file holding bytes: written beside it, flushed, renamed over it,
// and the rename flushed. mode is the new file's when target is missing; an existing target's
// permissions are kept. false (target as it was) when the new file could not be written whole or
// renamed.
bool ReplaceFileWhole(const std::filesystem::path& target, const std::string& bytes, unsigned mode = 0600);

}  // namespace platform
