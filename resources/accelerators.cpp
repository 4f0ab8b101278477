// Accelerator tables by id.
#include "platform/keys.h"
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

namespace {
// ACCEL's key and cmd fields are WORDs, and brace initialisation rejects implicit narrowing, hence
// the casts. A command above 65535 would lose its high bits; 32860 fits.
ACCEL Key(int flags, UINT key, UINT command) {
    return ACCEL{static_cast<BYTE>(flags), static_cast<WORD>(key), static_cast<WORD>(command)};
}
}  // namespace

const std::vector<AcceleratorTable>& AcceleratorTables() {
    // VK_F1 + 6 equals VK_F7, so Alt+F7 sends 7017, ID_ONLINE_BACKUP in commandids.h.
    static const std::vector<AcceleratorTable> table = {
        // The keys that work before logon.
        {IDR_PRELOGON_KEYS,
         {
             Key(FVIRTKEY | FALT, VK_F1 + 6, 7017),
             Key(FVIRTKEY | FALT, VK_F1, 7026),
             Key(FVIRTKEY | FCONTROL, VK_SPACE, 32771),
             Key(FVIRTKEY | FCONTROL | FSHIFT, 'S', 32860),
             Key(FVIRTKEY | FALT, 'P', 32785),
         }},
    };
    return table;
}

}  // namespace resources
