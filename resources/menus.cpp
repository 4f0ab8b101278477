// Menus by id.
#include "resources/tables.h"

namespace resources {

const std::vector<MenuTemplate>& MenuTable() {
    static const std::vector<MenuTemplate> table;
    return table;
}

}  // namespace resources
