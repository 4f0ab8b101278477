// The online backup's options as the session keeps them between logons. The backup dialog writes
// them as user values; the logon reads them back into these blocks, field by field in the order
// of each value's format.
#pragma once

#include <cstdint>
#include <string>

// "OnlBkpContract": seven texts, 55 bytes together.
struct BACKUP_CONTRACT {
    char t1[8];
    char t2[7];
    char t3[11];
    char t4[3];
    char t5[12];
    char t6[11];
    char t7[3];
};
static_assert(sizeof(BACKUP_CONTRACT) == 55);

// "OnlBkpSaveOptions" ("%s;%d;%d;%d;%s;%d;%s" with the loaded flag set when read).
struct BACKUP_SAVE_OPTIONS {
    char t1[11] = {};
    int32_t n1 = 0;
    int32_t nLoaded = 0;
    int32_t n2 = 0;
    int32_t n3 = 1;  // empty in the settings gives 1
    char t2[14] = {};
    int32_t n4 = 0;
    std::string rest;
};

// The three filter blocks, 320 bytes each.
#pragma pack(push, 4)
struct BACKUP_TRADE_FILTER {  // "%d;%d;%d;%d;%d;%lf;%lf;%s;%d;%d;%s"
    int32_t n[5];
    double d[2];
    char text[257];
    int32_t m[2];
    char rest[15];
};
struct BACKUP_ORDER_FILTER {  // "%d;%d;%d;%d;%d;%lf;%lf;%s"
    int32_t n[5];
    double d[2];
    char text[257];
    char unused[27];
};
struct BACKUP_SPREAD_FILTER {  // "%d;%lf;%lf;%s"
    int32_t n;
    double d[2];
    char text[257];
    char unused[43];
};
#pragma pack(pop)
static_assert(sizeof(BACKUP_TRADE_FILTER) == 320 && sizeof(BACKUP_ORDER_FILTER) == 320 &&
              sizeof(BACKUP_SPREAD_FILTER) == 320);

struct BACKUP_SETTINGS {
    BACKUP_CONTRACT contract{};
    BACKUP_SAVE_OPTIONS saveOptions{};
    int32_t nCategory = 0;
    BACKUP_TRADE_FILTER trade{};
    BACKUP_ORDER_FILTER order{};
    BACKUP_SPREAD_FILTER spread{};
};
