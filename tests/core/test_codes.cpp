// Trading codes and contract texts of the helper object.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/records.h"

// Checks the helper's code tables and the texts it builds for contracts, from market and book
// types up to two-leg spreads. The first tests feed literal codes and names to the converters,
// including values outside the known ranges, whose fallback (-1, 0, an empty text or an untouched
// buffer) differs from one converter to the next. The later tests turn expiry seconds and strikes
// in hundredths into text. Those contract texts also depend on the symbol maps of the CUtility
// object, so they use an instance with its maps filled first.
TEST(Codes, BookAndMarketTypes) {
    CUtility u;
    EXPECT_EQ(u.GetBookTypeOfName("Stop Loss"), 3);
    EXPECT_EQ(u.GetBookTypeOfName("SL/MIT"), 3);
    EXPECT_EQ(u.GetBookTypeOfName("Auction"), 7);
    EXPECT_EQ(u.GetBookTypeOfName("ALL"), 0);
    EXPECT_EQ(u.GetBookTypeOfName("Nothing"), 0);

    // The two converters agree on 1 and on 4 to 7 but not on the rest: book type 0 has no market
    // type in the first (-1) yet counts as 1 in the second, and unknown types give -1 against 0.
    const int16_t bookToMarket[][3] = {
        // book type, BookTypeToMarketType, GetMarketTypeOfBook
        {0, -1, 1}, {1, 1, 1}, {4, 1, 1}, {5, 2, 2}, {6, 3, 3}, {7, 4, 4}, {8, -1, 0}, {-1, -1, 0}};
    for (const auto& row : bookToMarket) {
        EXPECT_EQ(CUtility::BookTypeToMarketType(row[0]), row[1]) << row[0];
        EXPECT_EQ(CUtility::GetMarketTypeOfBook(row[0]), row[2]) << row[0];
    }

    const char* letters[] = {"", "N", "O", "D", "A", "S", "T", "C", ""};
    for (int t = 0; t <= 8; ++t) {
        EXPECT_EQ(CUtility::GetMarketTypeLetter(t), letters[t]);
        // Types 0 and 8 lie just outside the range and both give an empty text, so only 1 to 7 can
        // be turned back into their number.
        if (t >= 1 && t <= 7) {
            EXPECT_EQ(CUtility::GetMarketTypeFromLetter(letters[t]), t);
        }
    }
    EXPECT_EQ(CUtility::GetMarketTypeFromLetter("n"), -1);
    EXPECT_EQ(CUtility::GetMarketTypeFromLetter(""), -1);

    // Long and short names lead to the same book type, and case matters. "ALL" is 9 here, although
    // GetBookTypeOfName gives 0 for the same word.
    const std::pair<const char*, int> texts[] = {{"ALL", 9},     {"L", 9},       {"NORMAL", 1}, {"N", 1},
                                                 {"ODDLOT", 5},  {"O", 5},       {"RETDEBT", 6}, {"D", 6},
                                                 {"AUCTION", 7}, {"A", 7},       {"normal", -1}, {"", -1}};
    for (const auto& [text, book] : texts) EXPECT_EQ(CUtility::GetBookTypeFromMarketText(text), book) << text;
}

TEST(Codes, Abbreviations) {
    char buf[16];
    const std::pair<int, const char*> orderTypes[] = {{1, "RL"}, {2, "ST"}, {3, "SL"}, {4, "NT"},
                                                      {5, "OL"}, {6, "RD"}, {7, "AU"}};
    for (const auto& [code, text] : orderTypes) {
        // Preset to a text no code produces, so a call that writes nothing can't pass on the
        // previous round's result.
        std::strcpy(buf, "xx");
        CUtility::GetOrderTypeAbbreviation(code, 0, buf);
        EXPECT_STREQ(buf, text);
    }
    // The second argument matters for code 3: with 0 it gives SL, with 1 it gives MT.
    CUtility::GetOrderTypeAbbreviation(3, 1, buf);
    EXPECT_STREQ(buf, "MT");
    // An unknown code leaves the caller's buffer as it was, so the caller must have put a valid
    // text there beforehand.
    std::strcpy(buf, "ZZ");
    CUtility::GetOrderTypeAbbreviation(9, 0, buf);
    EXPECT_STREQ(buf, "ZZ");

    CUtility::GetBookTypeAbbreviation(5, buf);
    EXPECT_STREQ(buf, "OL");
    // Type 3 keeps the text already in the buffer but cuts it to four characters, so the buffer
    // must be filled before the call.
    std::strcpy(buf, "ABCDEFG");
    CUtility::GetBookTypeAbbreviation(3, buf);
    EXPECT_STREQ(buf, "ABCD");
    std::strcpy(buf, "AB");
    CUtility::GetBookTypeAbbreviation(4, buf);
    EXPECT_STREQ(buf, "AB");

    // Codes 1 and 2 share the letter P, so the letter alone can't be turned back into its code.
    const char typeLetters[] = {'P', 'P', 'C', 'S', 'M', 'F', 'X'};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(CUtility::TypeCodeToLetter(c), typeLetters[c - 1]);

    EXPECT_EQ(CUtility::GetNorDirPvrText(2), "DIR");
    EXPECT_EQ(CUtility::GetNorDirPvrText(4), "");
    EXPECT_EQ(CUtility::GetNorDirPvrCode("PVR"), 3);
    EXPECT_EQ(CUtility::GetNorDirPvrCode(""), 0);
    EXPECT_EQ(CUtility::GetNorDirPvrCode("nor"), 0);

    const struct {
        int code, mode;
        const char* text;
    } filters[] = {{1, 1, "P"}, {2, 1, "O"}, {3, 1, "S"}, {4, 1, "X"}, {5, 1, ""}, {1, 0, "P"},
                   {2, 0, ""},  {3, 0, "S"}, {4, 0, "P"}, {1, 2, ""}};
    for (const auto& f : filters) {
        // Unlike the order type abbreviation, an unknown code or mode must empty the buffer:
        // "junk" becomes "" for code 5 in mode 1.
        std::strcpy(buf, "junk");
        CUtility::GetFilterLetter(buf, f.code, f.mode);
        EXPECT_STREQ(buf, f.text) << f.code << "/" << f.mode;
    }

    // Code 0 hands back the given text, 3 replaces it and -1 drops it.
    EXPECT_EQ(CUtility::GetBocColText(0, "given"), "given");
    EXPECT_EQ(CUtility::GetBocColText(3, "given"), "BOC-COL");
    EXPECT_EQ(CUtility::GetBocColText(-1, "given"), "");

    EXPECT_EQ(CUtility::GetUploadStatusText(0), "");
    EXPECT_EQ(CUtility::GetUploadStatusText(20), "");
    EXPECT_EQ(CUtility::GetUploadStatusText(-3), "");
    EXPECT_EQ(CUtility::GetUploadStatusText(8), "lines processed.");
    EXPECT_EQ(CUtility::GetUploadStatusText(19), "Only .csv are allowed to upload.");

    EXPECT_EQ(CUtility::IsUnlistedInstrumentName("INSTRC"), 0);
    EXPECT_EQ(CUtility::IsUnlistedInstrumentName("FUTIDX"), 1);
}

TEST(Codes, InstrumentAndSymbolText) {
    char out[32];
    // The input is 6 characters of instrument and 10 of symbol; the space put between them makes
    // 17, and the terminator needs an 18th byte in the output.
    EXPECT_EQ(CUtility::FormatInstrumentAndSymbol("FUTIDXABCDEFGHIJ", out), 17);
    EXPECT_STREQ(out, "FUTIDX ABCDEFGHIJ");
    EXPECT_EQ(CUtility::FormatInstrumentAndSymbol("OPTSTKXYZ       ", out), 17);
    EXPECT_STREQ(out, "OPTSTK XYZ       ");
    // The instrument's padding moves to the end: FUT, one space, AB and 11 blanks still make 17.
    EXPECT_EQ(CUtility::FormatInstrumentAndSymbol("FUT   AB        ", out), 17);
    EXPECT_STREQ(out, "FUT AB           ");
}

TEST(Codes, ContractTextAndSymbolExpiry) {
    CUtility u;
    const int32_t expiry = CUtility::ExpiryTextToSeconds("28JAN2027");
    EXPECT_EQ(u.BuildContractText("FUTIDX", "NIVRA", expiry, -1, "XX"), "FUTIDXNIVRAJAN2027");
    // The strike is in hundredths and padded to seven characters, so 95050 becomes " 950.50" with
    // a leading space. The future above, with strike -1 and type XX, shows neither field.
    EXPECT_EQ(u.BuildContractText("OPTSTK", "ABC", expiry, 95050, "CE"), "OPTSTKABCJAN2027 950.50CE");
    // Four decimals make 950.5000, eight characters, which is wider than the padding and so leaves
    // no space before it.
    u.m_mapSymbolPrec["ABC"] = 4;
    EXPECT_EQ(u.BuildContractText("OPTSTK", "ABC", expiry, 95050, "PE"), "OPTSTKABCJAN2027950.5000PE");

    u.m_mapSymbolExpiry["ABC"] = "28JAN2027";
    EXPECT_EQ(u.LookupSymbolText("ABC"), "28JAN2027");
    EXPECT_EQ(u.LookupSymbolText(""), "");
    EXPECT_EQ(u.LookupSymbolText("ABC "), "");  // used as given
}

TEST(Codes, ContractTextsStrikeAndExpiryAreWhatPrintfMakes) {
    CUtility u;
    // Any expiry the record can hold, from the epoch's first day to the last its 32 bits reach.
    for (const int32_t expiry : {0, 1, 86399, CUtility::ExpiryTextToSeconds("31DEC2026"), CUtility::ExpiryTextToSeconds("29FEB2028"),
                                 INT32_MAX, -1, INT32_MIN}) {
        char date[16] = {};
        CUtility::FormatDateTime(expiry, date, nullptr);
        // The contract text carries only month and year, the last seven characters of the date:
        // 28JAN2027 gives JAN2027.
        const std::string month = std::string(date).substr(std::strlen(date) - 7);
        EXPECT_EQ(u.BuildContractText("FUTIDX", "NIVRA", expiry, -1, "XX"), "FUTIDXNIVRA" + month) << expiry;
        // A precision of -1 stands for none given, where printf falls back to six decimals.
        for (const int precision : {-1, 0, 1, 2, 4, 7, 20}) {
            for (const int32_t strike : {0, 5, 95050, 12345, -250, 99999999, INT32_MAX, INT32_MIN}) {
                char buf[400];
                if (precision < 0)
                    std::snprintf(buf, sizeof buf, "%7f", strike / 100.0);
                else
                    std::snprintf(buf, sizeof buf, "%7.*f", precision, strike / 100.0);
                u.m_mapSymbolPrec["ABC"] = precision;
                EXPECT_EQ(u.BuildContractText("OPTSTK", "ABC", expiry, strike, "CE"), "OPTSTKABC" + month + buf + "CE")
                    << expiry << " " << precision << " " << strike;
            }
        }
    }
}

TEST(Codes, TwoLegDisplayTextsLeaveOutTheXxFields) {
    const int32_t expiry = CUtility::ExpiryTextToSeconds("28JAN2027");
    // The field is taken by reference so that sizeof sees the whole array and bounds the copy;
    // passed by value it would decay to a pointer.
    auto set = [](auto& field, const char* text) { std::snprintf(field, sizeof field, "%s", text); };
    ldb_spdcontract_info spread{};
    set(spread.cLeg1InstrumentName, "FUTIDX");
    set(spread.cLeg1Symbol, "NIVRA");
    set(spread.cLeg1Series, "EQ");
    spread.lLeg1ExpiryDate = expiry;
    spread.lLeg1StrikePrice = -1;
    set(spread.cLeg1OptionType, "XX");
    set(spread.cLeg2InstrumentName, "OPTIDX");
    set(spread.cLeg2Symbol, "NIVRA");
    set(spread.cLeg2Series, "XX");
    spread.lLeg2ExpiryDate = expiry;
    spread.lLeg2StrikePrice = 95050;
    set(spread.cLeg2OptionType, "CE");
    SPREAD_LEG_TEXTS out;
    // Filled with a non-zero byte so that a field left unwritten or unterminated shows up instead
    // of passing as empty.
    std::memset(&out, 'z', sizeof out);
    CUtility::FillSpreadLegTexts(spread, &out);
    EXPECT_STREQ(out.cMarketLetter, "N");
    const LEG_TEXTS& a = out.Legs[0];
    const LEG_TEXTS& b = out.Legs[1];
    EXPECT_STREQ(a.cInstrumentName, "FUTIDX");
    EXPECT_STREQ(a.cSymbol, "NIVRA");
    EXPECT_STREQ(a.cSeries, "EQ");
    EXPECT_STREQ(a.cExpiryDate, "28JAN2027");
    EXPECT_STREQ(a.cStrikePrice, "");
    EXPECT_STREQ(a.cOptionType, "");
    EXPECT_STREQ(b.cSeries, "");
    // Here the strike stays in hundredths, 95050, not the 950.50 of the contract text.
    EXPECT_STREQ(b.cStrikePrice, "95050");
    EXPECT_STREQ(b.cOptionType, "CE");

    // A cross-currency contract has no series.
    ldb_crosscurrency_info cross{};
    set(cross.cLeg1InstrumentName, "FUTCUR");
    set(cross.cLeg1Symbol, "UVXKRL");
    cross.lLeg1ExpiryDate = expiry;
    set(cross.cLeg1OptionType, "XX");
    set(cross.cLeg2InstrumentName, "FUTCUR");
    set(cross.cLeg2Symbol, "EVQKRL");
    cross.lLeg2ExpiryDate = expiry;
    set(cross.cLeg2OptionType, "XX");
    // The output still holds the spread's texts, so these checks also show that NIVRA is
    // overwritten in both legs.
    CUtility::FillSpreadLegTextsB(cross, &out);
    EXPECT_STREQ(out.Legs[0].cSymbol, "UVXKRL");
    EXPECT_STREQ(out.Legs[1].cSymbol, "EVQKRL");
    EXPECT_STREQ(out.Legs[1].cSeries, "");
    EXPECT_STREQ(out.Legs[1].cExpiryDate, "28JAN2027");
    EXPECT_STREQ(out.cMarketLetter, "N");
}
