// The watch's files: the CSV export of its block selection, the import of such a file into its
// rows with the error log of the lines that found nothing, and the temporary copy of the watch
// store whose presence marks changed watch contents.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mwrowreads.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

using namespace mwcells;

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kLogFolder = ":\\ZORTCODATA-KWL\\";
constexpr const char* kLogName = "ImportError.log";
constexpr const char* kTempName = "\\MWTemp.dat";
constexpr char kNotFoundNote[] = "\nSecurity does not exist.(Check if insufficient data to Import )\n";
static_assert(sizeof kNotFoundNote - 1 == 65);
// The header names the import reads, in the order a line's fields are gathered.
enum ImportField { kFieldMkt, kFieldInstrument, kFieldSymbol, kFieldExpiry, kFieldStrike, kFieldOptionType, kFieldCA,
                   kFieldMatchType, kImportFields };
constexpr const char* kImportNames[kImportFields] = {"Mkt", "Instrument", "Symbol", "Expiry", "Strike",
                                                     "Option Type", "CA", "Match Type"};
// The header must name at least four of the first four (each occurrence counts).
constexpr int kRequiredNames = 4;
constexpr int kLastTargetPosition = 499;

bool Write(std::FILE* file, const std::string& text) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); }

void ShowImportError(CWidgetWnd* owner, const char* text) {
    MessageBox(owner->GetSafeHwnd(), text, CMarketWatch::kImportCaption, MB_OK | MB_ICONERROR);
}

// The first size - 1 characters of text, terminated.
template <size_t N>
void Put(char (&out)[N], const std::string& text, size_t limit = N - 1) {
    std::memset(out, 0, N);
    std::memcpy(out, text.data(), std::min({text.size(), limit, N - 1}));
}

enum class LineRead { None, Line, TooLong };

// One line of the file, up to and including its line feed, at most kImportMaxLineLength bytes. A
// quote opens a quoted field only at a field's start (elsewhere it is text); a line feed inside
// a quoted field belongs to it and is counted in feeds. None at the end of the file with nothing
// read.
LineRead ReadLine(std::FILE* file, std::string& line, bool& ended, int& feeds) {
    line.clear();
    ended = false;
    feeds = 0;
    bool quoted = false, fieldStart = true;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (line.size() >= CMarketWatch::kImportMaxLineLength) return LineRead::TooLong;
        line += static_cast<char>(c);
        if (quoted) {
            if (c == '\n') ++feeds;
            if (c != '"') continue;
            const int next = std::fgetc(file);
            if (next == '"') line += '"';  // a doubled quote is one quote of the text
            else {
                if (next != EOF) std::ungetc(next, file);
                quoted = false;
            }
            continue;
        }
        if (c == '\n') {
            ended = true;
            return LineRead::Line;
        }
        if (c == '"' && fieldStart) quoted = true;
        fieldStart = c == ',';
    }
    return line.empty() ? LineRead::None : LineRead::Line;
}

}  // namespace

// ---- export ----

int CMarketWatch::ExportToCsv() {
    CFileDialog dialog(FALSE, kCsvExtension, kCsvName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       kCsvFilter, this);
    if (dialog.DoModal() != IDOK) return 0;
    if (WriteCsv(dialog.GetPathName())) return 1;
    // A file that could not be made or was cut short is not left unnoticed.
    MessageBox(GetSafeHwnd(), kExportFailed, "Export", MB_OK | MB_ICONERROR);
    return 0;
}

int CMarketWatch::WriteCsv(const std::string& path) {
    if (!m_pGrid) return 0;
    int firstRow = m_pGrid->GetBlockFirstRow(), lastRow = m_pGrid->GetBlockLastRow();
    int firstColumn = m_pGrid->GetBlockFirstColumn(), lastColumn = m_pGrid->GetBlockLastColumn();
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
    const std::vector<int>& rowOrder = m_pGrid->GetRowOrderArray();
    const std::vector<int>& columnOrder = m_pGrid->GetColumnOrderArray();
    if (rowOrder.empty() || columnOrder.empty() || firstRow < 0 || firstColumn < 0 ||
        lastRow >= static_cast<int>(rowOrder.size()) || lastColumn >= static_cast<int>(columnOrder.size()))
        return 0;
    std::vector<int> columns;
    for (int k = firstColumn; k <= lastColumn; ++k) {
        const int column = columnOrder[static_cast<size_t>(k)];
        if (m_pGrid->GetColumnWidth(column) > 0) columns.push_back(column);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::string line = "Mkt";
    for (int column : columns) line += "," + CGridCore::CsvField(m_pGrid->GetColumnTitle(column), ',', true);
    bool written = Write(file, line + kLineEnd);
    for (int position = firstRow; written && position <= lastRow; ++position) {
        const int row = rowOrder[static_cast<size_t>(position)];
        if (m_pGrid->GetRowHeight(row) <= 0) continue;
        line = CUtility::GetMarketTypeLetter(GetRowKind(row));
        for (int column : columns) line += "," + CGridCore::CsvField(m_pGrid->GetItemText(row, column), ',', true);
        written = Write(file, line + kLineEnd);
    }
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

// ---- import ----

std::string CMarketWatch::ImportErrorLogPath() {
    const std::string drive = CUtility::GetLogDrive(CurrentMarket());
    if (drive.empty()) return {};
    return CUtility::ToLocalPath(drive + kLogFolder + kLogName);
}

void CMarketWatch::ImportFromCsv() {
    // The log keeps the entries of the last import only.
    const std::string log = ImportErrorLogPath();
    std::FILE* emptied = log.empty() ? nullptr : std::fopen(log.c_str(), "wb");
    if (emptied == nullptr) {
        ShowImportError(this, kLogCreateFailed);
        return;
    }
    std::fclose(emptied);
    CFileDialog dialog(TRUE, kCsvExtension, kCsvName, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kCsvFilter, this);
    if (dialog.DoModal() != IDOK) return;
    ReadCsv(dialog.GetPathName());
}

void CMarketWatch::ReadCsv(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ShowImportError(this, kImportOpenFailed);
        return;
    }
    std::string text;
    bool ended = false;
    int feeds = 0;
    int headerSeparators = 0;
    LineRead read = ReadLine(file, text, ended, feeds);
    const std::vector<std::string> header =
        read == LineRead::Line ? CGridCore::SplitCsvFields(text, ',', &headerSeparators) : std::vector<std::string>{};
    if (read == LineRead::TooLong) {
        std::fclose(file);
        ShowImportError(this, kImportLineTooLong);
        return;
    }
    const int named = static_cast<int>(std::count_if(header.begin(), header.end(), [](const std::string& name) {
        return std::find(kImportNames, kImportNames + kFieldStrike, name) != kImportNames + kFieldStrike;
    }));
    if (named < kRequiredNames) {
        std::fclose(file);
        ShowImportError(this, kImportFewFields);
        return;
    }
    // At most 500 data lines; the rest of the file is not read. A line past the bound refuses the
    // whole file before any row is touched.
    std::vector<std::vector<std::string>> lines;
    std::vector<int> blanks;
    struct Dropped {
        int first, last;
        std::string reason;
    };
    std::vector<Dropped> dropped;
    int lineNumber = 1 + feeds;
    while (static_cast<int>(lines.size()) < kImportMaxLines && (read = ReadLine(file, text, ended, feeds)) == LineRead::Line) {
        const int first = lineNumber + 1;
        lineNumber = first + feeds;
        int separators = 0;
        std::vector<std::string> fields = CGridCore::SplitCsvFields(text, ',', &separators);
        // Lines of another comma count are left out, each with a line in the log; a last line
        // without its line feed is taken whatever its count.
        if (ended && separators != headerSeparators) {
            const bool empty = text.find_first_not_of("\r\n") == std::string::npos;
            std::string reason = empty ? "an empty line"
                                       : std::to_string(separators + 1) + " fields where the header has " +
                                             std::to_string(headerSeparators + 1);
            if (feeds > 0) reason += " (a quoted field runs over the line ends)";
            dropped.push_back({first, lineNumber, reason});
            continue;
        }
        // Blank: a line whose only text is one field (its market letter).
        if (std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty(); }) == 1)
            blanks.push_back(static_cast<int>(lines.size()));
        lines.push_back(std::move(fields));
    }
    std::fclose(file);
    if (read == LineRead::TooLong) {
        ShowImportError(this, kImportLineTooLong);
        return;
    }
    for (const Dropped& d : dropped)
        if (!LogDroppedLine(d.first, d.last, d.reason)) break;
    if (blanks.size() >= lines.size()) {
        ShowImportError(this, kImportNoRecords);
        return;
    }
    ImportLines(header, lines, blanks);
}

void CMarketWatch::ImportLines(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& lines,
                               const std::vector<int>& blanks) {
    if (!m_pGrid) return;
    if (m_pGrid->IsEditing()) m_pGrid->EndRowEdit(false);
    int index[kImportFields];
    for (int f = 0; f < kImportFields; ++f) {
        const auto at = std::find(header.begin(), header.end(), kImportNames[f]);
        index[f] = at == header.end() ? -1 : static_cast<int>(at - header.begin());
    }
    // Without a selected row the import starts at the first.
    int target = m_pGrid->GetSelectedRow();
    if (target < 0) target = RowAtPosition(0);
    if (target < 0) return;
    // The fields in their order; an empty market, instrument or symbol ends the gathering.
    auto describe = [&](const std::vector<std::string>& fields, std::string* value, int* kind, MW_CONTRACT_DESC* desc) {
        for (int f = 0; f < kImportFields; ++f) {
            if (index[f] >= 0 && index[f] < static_cast<int>(fields.size())) value[f] = fields[static_cast<size_t>(index[f])];
            if (f <= kFieldSymbol && value[f].empty()) break;
        }
        *kind = value[kFieldMkt].empty() ? -1 : CUtility::GetMarketTypeFromLetter(value[kFieldMkt].substr(0, 1));
        *desc = MW_CONTRACT_DESC{};
        Put(desc->cInstrument, value[kFieldInstrument], 6);
        Put(desc->cSymbol, value[kFieldSymbol], 10);
        desc->lExpiry = value[kFieldExpiry].empty() ? 0 : CUtility::ExpiryTextToSeconds(value[kFieldExpiry].c_str());
        desc->lStrike = HundredthsOf(value[kFieldStrike]);
        if (desc->lStrike == 0 && value[kFieldInstrument].compare(0, 3, "FUT") != 0) desc->lStrike = -1;
        Put(desc->cOptionType, value[kFieldOptionType], 3);
        desc->nCALevel = static_cast<int16_t>(std::atoi(value[kFieldCA].c_str()));
    };
    // Each line described once, for the walk ahead and for its row.
    struct Described {
        std::string value[kImportFields];
        int kind = 0;
        MW_CONTRACT_DESC desc{};
    };
    std::vector<Described> described(lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        Described& d = described[n];
        describe(lines[n], d.value, &d.kind, &d.desc);
    }
    // The contracts' open interest and market pictures walked ahead of the rows.
    CMwRowReads rowReads;
    if (CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr) {
        std::vector<int32_t> tokens;
        for (const Described& d : described) {
            ldb_security_info security{};
            if (d.kind != kSpreadKind && d.kind != kPairKind && d.kind != kAssetKind &&
                FindSecurity(d.desc, &security) == 0)
                tokens.push_back(security.lToken);
        }
        rowReads.Read(*db, std::move(tokens));
    }
    const RowReadsScope walked(*this, &rowReads);
    size_t nextBlank = 0;
    const int market = SettingsMarket();
    // The rows' saves, and their lines with them, go as one request when the import ends.
    BatchedSaves batch(*this);
    struct LinesWithSaves {
        bool& on;
        const bool outer;
        explicit LinesWithSaves(bool& flag) : on(flag), outer(std::exchange(flag, true)) {}
        ~LinesWithSaves() { on = outer; }
        LinesWithSaves(const LinesWithSaves&) = delete;
        LinesWithSaves& operator=(const LinesWithSaves&) = delete;
    } linesWithSaves(m_bLinesWithSaves);
    auto plainSave = [&](int row) {
        const int position = m_pGrid->GetRowDisplayIndex(row);
        SaveRows(position, position, m_nWatchNumber, 0, 0, 0, 0, market);
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string* value = described[n].value;
        const int kind = described[n].kind;
        MW_CONTRACT_DESC desc = described[n].desc;

        if (nextBlank < blanks.size() && blanks[nextBlank] == static_cast<int>(n)) {
            // A blank line keeps its place as an empty row.
            ++nextBlank;
            AddContractToRow(desc, target, kind, 1, 0, 1, 0);
            ClearRow(target);
            plainSave(target);
            const int position = m_pGrid->GetRowDisplayIndex(target);
            if (position < kLastTargetPosition && RowAtPosition(position + 1) >= 0) target = RowAtPosition(position + 1);
            m_pGrid->SelectRow(target, 1);
            continue;
        }
        if (kind == kSpreadKind || kind == kPairKind || kind == kAssetKind) {
            if (ImportTwoLegOrAssetLine(kind, value, target) == -1) {
                ClearRow(target);
                plainSave(target);
                // The log names what the line gave; a two-leg line has no expiry date of its own.
                desc.lExpiry = 0;
                if (kind != kAssetKind) LogImportError(-1, desc);
            }
            if (AdvanceRow() == -1) {
                AfxMessageBox(kCannotAddRows, MB_OK);
                return;
            }
        } else {
            // Each duplicate line shows its own notice.
            m_bDuplicateNotice = 0;
            const int result = AddContractToRow(desc, target, kind, 1, 0, 1, 0);
            if (result == -2) return;
            if (result == -1) {
                ClearRow(target);
                plainSave(target);
                LogImportError(-1, desc);
            }
        }
        const int position = m_pGrid->GetRowDisplayIndex(target);
        if (position >= kLastTargetPosition || RowAtPosition(position + 1) < 0) return;
        target = RowAtPosition(position + 1);
        m_pGrid->SelectRow(target, 1);
    }
}

int CMarketWatch::ImportTwoLegOrAssetLine(int kind, const std::string* value, int target) {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr) return -1;
    if (kind == kAssetKind) {
        char name[23] = {};
        std::snprintf(name, sizeof name, "%.22s", value[kFieldSymbol].c_str());
        ldb_asset_info asset{};
        return db->GetAssetByName(name, &asset) == 0 && AddAssetRow(target, asset.lAssetToken) == 1 ? 0 : -1;
    }
    // The key of the pair or spread: instrument (7), symbol (11), expiry text (16).
    char instrument[8] = {}, symbol[12] = {}, months[17] = {};
    std::snprintf(instrument, sizeof instrument, "%.7s", value[kFieldInstrument].c_str());
    std::snprintf(symbol, sizeof symbol, "%.11s", value[kFieldSymbol].c_str());
    std::snprintf(months, sizeof months, "%.16s", value[kFieldExpiry].c_str());
    if (kind == kPairKind) {
        ldb_crosscurrency_info pair{};
        if (db->GetCrossCurrencyContractInfo(instrument, symbol, months, &pair) != 0) return -1;
        return AddCrossCurrencyRow(target, pair, 0) == -1 ? -1 : 0;
    }
    ldb_spdcontract_info spread{};
    if (db->GetSpdContractInfo(instrument, symbol, months, &spread) != 0) return -1;
    const int type = CUtility::GetNorDirPvrCode(value[kFieldMatchType]);
    return AddSpreadRow(target, spread, type == 0 ? 1 : type) == -1 ? -1 : 0;
}

void CMarketWatch::LogImportError(int result, const MW_CONTRACT_DESC& desc) {
    const std::string path = ImportErrorLogPath();
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        ShowImportError(this, kLogOpenFailed);
        return;
    }
    // Fixed fields, each followed by "," and a zero byte.
    uint8_t entry[kImportLogEntrySize] = {};
    auto field = [&](size_t at, const void* data, size_t size) {
        std::memcpy(entry + at, data, size);
        entry[at + size] = ',';
    };
    field(0, desc.cInstrument, 7);
    field(9, desc.cSymbol, 11);
    field(22, desc.cSeries, 3);
    char expiry[10] = "NULL";
    if (desc.lExpiry != 0) {
        char text[16] = {};
        CUtility::SecondsToDateText(desc.lExpiry, text);
        std::memset(expiry, 0, sizeof expiry);
        std::memcpy(expiry, text, std::min<size_t>(strnlen(text, sizeof text), sizeof expiry - 1));
    }
    field(27, expiry, 10);
    field(39, desc.cOptionType, 3);
    const int32_t strike = desc.lStrike;
    uint8_t le[4] = {static_cast<uint8_t>(strike), static_cast<uint8_t>(strike >> 8), static_cast<uint8_t>(strike >> 16),
                     static_cast<uint8_t>(strike >> 24)};
    field(44, le, 4);
    const size_t size = result == -1 ? kImportLogEntrySize : 50;
    if (result == -1) std::memcpy(entry + 50, kNotFoundNote, sizeof kNotFoundNote - 1);
    std::fwrite(entry, 1, size, file);
    std::fclose(file);
}

bool CMarketWatch::LogDroppedLine(int firstLine, int lastLine, const std::string& reason) {
    const std::string path = ImportErrorLogPath();
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        ShowImportError(this, kLogOpenFailed);
        return false;
    }
    const std::string where = firstLine == lastLine ? "Line " + std::to_string(firstLine)
                                                    : "Lines " + std::to_string(firstLine) + " to " + std::to_string(lastLine);
    const bool written = Write(file, where + " not imported: " + reason + ".\n");
    return std::fclose(file) == 0 && written;
}

// ---- the temporary watch file ----

std::string CMarketWatch::TempWatchFilePath(int market) {
    return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market == 1 ? 1 : 0), 7) + kTempName);
}

bool CMarketWatch::HasTempWatchFile(int market) {
    const std::string path = TempWatchFilePath(market);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int CMarketWatch::DeleteTempWatchFile(int market) {
    const std::string path = TempWatchFilePath(market);
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) {
        // Read-only is cleared first, as the file may have been copied from a read-only one.
        ::chmod(path.c_str(), 0644);
        std::filesystem::remove(path, ec);
    }
    return 1;
}
