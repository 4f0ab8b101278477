// The string table.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

const std::map<UINT, std::string>& StringTable() {
    static const std::map<UINT, std::string> table = {
        {IDS_MONTH_BASE + 1, "JAN"},  {IDS_MONTH_BASE + 2, "FEB"},  {IDS_MONTH_BASE + 3, "MAR"},
        {IDS_MONTH_BASE + 4, "APR"},  {IDS_MONTH_BASE + 5, "MAY"},  {IDS_MONTH_BASE + 6, "JUN"},
        {IDS_MONTH_BASE + 7, "JUL"},  {IDS_MONTH_BASE + 8, "AUG"},  {IDS_MONTH_BASE + 9, "SEP"},
        {IDS_MONTH_BASE + 10, "OCT"}, {IDS_MONTH_BASE + 11, "NOV"}, {IDS_MONTH_BASE + 12, "DEC"},
    };
    return table;
}

}  // namespace resources
