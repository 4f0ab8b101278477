// Accelerator tables by id.
#include "resources/tables.h"

namespace resources {

const std::vector<AcceleratorTable>& AcceleratorTables() {
    static const std::vector<AcceleratorTable> table;
    return table;
}

}  // namespace resources
