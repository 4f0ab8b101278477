#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"

namespace platform {

namespace {

// The name becomes a file name: anything but letters, digits, '-', '_' and '.' is replaced.
std::filesystem::path LockFileOf(std::string_view name) {
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        file += plain ? c : '_';
    }
    const std::string prefix = file.empty() || file[0] == '.' ? "_" : "";
    return RunFolder() / (prefix + file + ".lock");
}

int OpenLockFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

InstanceLock::InstanceLock(std::string_view name) {
    EnsureFolders();
    const auto path = LockFileOf(name);
    const int fd = OpenLockFile(path);
    if (fd < 0) {
        // Without a lock file there is no way to tell; let this copy run rather than refuse it.
        qWarning("instance lock: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_fd = fd;
        return;
    }
    if (errno == EWOULDBLOCK) m_alreadyRunning = true;
    else qWarning("instance lock: cannot lock %s: %s", path.c_str(), std::strerror(errno));
    ::close(fd);
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the only descriptor releases the lock
}

bool IsInstanceRunning(std::string_view name) {
    const auto path = LockFileOf(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;  // no lock file: nobody ever ran here
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool running = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}

}  // namespace platform
