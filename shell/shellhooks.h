// What the lower layers ask of the application shell, installed once at start-up: the log-off's
// return to the logon window, the saving of the message filters, the making of worker-thread
// views, and the inquiry store and the message server as the view classes of their window types.
#pragma once

void InstallShellHooks();
