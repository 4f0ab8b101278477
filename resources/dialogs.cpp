// Dialog templates: positions and sizes in dialog units of each template's font.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

const std::vector<DialogTemplate>& DialogTable() {
    static const std::vector<DialogTemplate> table = [] {
        std::vector<DialogTemplate> t;

        DialogTemplate calendar;
        calendar.id = IDD_CALENDAR;
        calendar.style = WS_POPUP | DS_SETFONT;
        calendar.fontFace = "MS Sans Serif";
        calendar.fontPoints = 8;
        calendar.cx = 124;
        calendar.cy = 103;
        calendar.controls = {{"SysMonthCal32", IDC_CALENDAR, "", WS_VISIBLE | WS_TABSTOP, 3, 0, 118, 100}};
        t.push_back(calendar);

        return t;
    }();
    return table;
}

}  // namespace resources
