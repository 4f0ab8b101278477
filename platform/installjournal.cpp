/*
 * Marks an installation in progress by the presence of a file: BeginInstallJournal writes it
 * before the work, EndInstallJournal removes it afterwards, and one still there means the
 * installation did not finish.
 */
#include "platform/installjournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/paths.h"

namespace platform {

std::filesystem::path InstallJournalPath() { return RuntimeRoot() / "install.journal"; }

bool InstallationUnfinished() {
    std::error_code ec;
    // Looks at the entry itself without following a link, so a dangling link also counts as a
    // journal.
    return std::filesystem::exists(std::filesystem::symlink_status(InstallJournalPath(), ec));
}

bool BeginInstallJournal(const std::string& drive) {
    if (!EnsureFolders()) return false;
    const auto path = InstallJournalPath();
    // O_NOFOLLOW makes the open fail if the journal's name is a symbolic link, so a link's target
    // is never truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string text = "install " + drive + "\n";
    // Success needs the whole line written and flushed by fsync, so that the mark can outlast a
    // crash during the installation.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void EndInstallJournal() {
    std::error_code ec;
    std::filesystem::remove(InstallJournalPath(), ec);
}

}  // namespace platform
