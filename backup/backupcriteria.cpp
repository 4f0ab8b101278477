/*
 * Looks up the backup's book type texts and turns a chosen text into its code, and a category
 * index into its default file name.
 */
#include "backup/backupcriteria.h"

#include <strings.h>

#include "core/utility.h"
#include "platform/resource.h"

std::string BackupString(unsigned int id) {
    // "ALL" and the market types live in the utility's own table.
    std::string text = LoadString(id);
    return text.empty() ? CUtility::LoadStringText(id) : text;
}

int GetBookTypeCode(const std::string& bookType) {
    static constexpr UINT kBookTypeTexts[] = {61537, 61547, 61548, 61552, 61553, 61549, 61550, 61551};
    for (int code = 0; code < static_cast<int>(std::size(kBookTypeTexts)); ++code) {
        const std::string text = BackupString(kBookTypeTexts[code]);
        // The loop index is the code, so a match on the third entry gives 2. Skipping empty texts
        // keeps an empty bookType from matching one.
        if (!text.empty() && strcasecmp(text.c_str(), bookType.c_str()) == 0) return code;
    }
    return 0;
}

const char* BackupDefaultFileName(int category) {
    static constexpr const char* kNames[kBackupCategoryCount] = {"TRADECO.TXT", "ORDERCO.TXT", "SPREADCO.TXT",
                                                                 "EXOP.TXT", "PLOP.TXT"};
    return category >= 0 && category < kBackupCategoryCount ? kNames[category] : "";
}
