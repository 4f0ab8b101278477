// The installer's journal: a file in the run-time root from an installation's first change to its
// last step. While it is there the installation is unfinished: the installer says so at its start
// and its Install repairs it, and the terminal does not start on a half-installed tree.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path InstallJournalPath();
// True while an installation has begun and not completed.
bool InstallationUnfinished();
// Notes the start of an installation onto drive (flushed); false when it cannot be written.
bool BeginInstallJournal(const std::string& drive);
// Removes the journal once every step succeeded.
void EndInstallJournal();

}  // namespace platform
