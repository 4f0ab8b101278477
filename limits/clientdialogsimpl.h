// The real client dialogs behind IClientDialogs and the two master commands (32808, 32859):
// installed at start-up.
#pragma once

void InstallClientMasterDialogs();
