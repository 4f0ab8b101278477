/*
 * Finds templates and strings by id in the resource tables and offers the same lookups to the
 * platform layer through one installed object.
 */
#include "resources/resources.h"

#include <algorithm>

#include "resources/tables.h"

namespace resources {

namespace {

// The first match wins, so a later entry with the same id is never returned; no match gives
// nullptr. The pointer leads into the table itself, not to a copy.
template <typename T>
const T* ById(const std::vector<T>& table, UINT id) {
    const auto it = std::find_if(table.begin(), table.end(), [id](const T& t) { return t.id == id; });
    return it == table.end() ? nullptr : &*it;
}

class Source : public platform::IResourceSource {
public:
    // The resources:: prefix is needed: a bare FindDialog would name this member and call itself
    // without end.
    const DialogTemplate* FindDialog(UINT id) const override { return resources::FindDialog(id); }
    const MenuTemplate* FindMenu(UINT id) const override { return resources::FindMenu(id); }
    const AcceleratorTable* FindAccelerators(UINT id) const override { return resources::FindAccelerators(id); }
    const char* FindString(UINT id) const override { return resources::FindString(id); }
};

}  // namespace

const DialogTemplate* FindDialog(UINT id) { return ById(DialogTable(), id); }

const MenuTemplate* FindMenu(UINT id) { return ById(MenuTable(), id); }

const AcceleratorTable* FindAccelerators(UINT id) { return ById(AcceleratorTables(), id); }

const char* FindString(UINT id) {
    const auto& strings = StringTable();
    const auto it = strings.find(id);
    return it == strings.end() ? nullptr : it->second.c_str();
}

void Install() {
    // Static because the platform is handed its address, which has to outlive this call.
    static const Source source;
    platform::SetResourceSource(&source);
}

}  // namespace resources
