/*
 * Keeps one process-wide dialogs pointer, atomic so that threads can share it.
 */
#include "orderentry/clientdialogs.h"

#include <atomic>

namespace {
std::atomic<IClientDialogs*> gDialogs{nullptr};
}  // namespace

void InstallClientDialogs(IClientDialogs* dialogs) { gDialogs = dialogs; }
IClientDialogs* GetClientDialogs() { return gDialogs.load(); }
