// Asset rows (kind 6): an underlying asset shown from its record in the local database, added
// from the asset list page or rebuilt by the reload, and priced by the asset broadcast 7214.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace mwcells;

namespace {

// Fills grid rows from asset records of the local database and keeps their buy and sell sides
// current from a broadcast. AddAssets works down the grid from the selected row; AddAssetRow reads
// a token's record, lets BuildAssetRow write the cells and ask for the subscription, then saves
// the row. ApplyAssetData finds the rows again by the kind and token attributes BuildAssetRow
// stored, so a row without them is never priced. Last price and change come from the record alone;
// the broadcast leaves them as they are.
constexpr int16_t TC_ASSET_DATA_BCAST = 7214;
// The 7214 body as far as it is read: the sell yield at 122.
constexpr size_t kAssetDataRead = 126;

CRazeVuroDB* Db() { return gApp.m_pDB; }

// Reads a 32-bit field through memcpy, which works at any alignment. The caller must keep offset +
// 4 within the record.
int32_t At(const ldb_asset_info& asset, size_t offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&asset) + offset, sizeof v);
    return v;
}

// The fields of the asset record a row shows, at the record's offsets.
struct AssetFields {
    int32_t last, sell, buy, close;
};
AssetFields FieldsOf(const ldb_asset_info& a) { return {At(a, 4), At(a, 8), At(a, 12), At(a, 68)}; }

// A yield as the price field shows it, without its padding.
std::string YieldText(int32_t yield, int precision) {
    char text[32] = {};
    CUtility::FormatPriceField(yield, text, precision, 1);
    std::string s = text;
    // A text of blanks only gives npos here, and erasing up to npos leaves an empty text.
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

}  // namespace

void CMarketWatch::AddAssets(const std::vector<int32_t>& tokens) {
    for (int32_t token : tokens) {
        AddAssetRow(m_pGrid->GetSelectedRow(), token);
        // Moves the selection on, because the next pass takes its row from the selection again. A
        // negative result ends the whole batch.
        if (AdvanceRow() < 0) {
            AfxMessageBox(kCannotAddRows, MB_OK);
            return;
        }
    }
}

int CMarketWatch::AddAssetRow(int row, int32_t token) {
    ldb_asset_info asset{};
    if (Db() == nullptr || Db()->GetAssetInfoFromDB(token, &asset) != 0 || BuildAssetRow(row, asset) != 1) return 0;
    PostCompositionLine(row);
    // Rows are saved by their place on screen, which can differ from the row index used for the
    // cells.
    const int position = m_pGrid->GetRowDisplayIndex(row);
    SaveRows(position, position, m_nWatchNumber, 0, 0, 1, 0, CurrentMarket());
    return 1;
}

int CMarketWatch::BuildAssetRow(int row, const ldb_asset_info& asset) {
    if (!m_pGrid || row < 0 || row > kMaxRows || row >= m_pGrid->GetRowCount()) return 0;
    // An edit still open has to end before the row is cleared, or it could end later on top of the
    // new cells.
    if (m_pGrid->IsEditing()) m_pGrid->EndRowEdit(false);
    ClearRow(row);
    const int precision = asset.iAssetValueA;
    m_pGrid->SetRowData(row, asset.lAssetToken, kMwAttrToken);
    m_pGrid->SetRowData(row, kAssetKind, kMwAttrKind);
    m_pGrid->SetRowData(row, precision, kMwAttrPrecision);
    m_pGrid->SetRowData(row, 0, kMwAttrSecond);
    m_pGrid->SetRowData(row, 0, kMwAttrCombination);
    const AssetFields f = FieldsOf(asset);
    m_pGrid->SetItemText(row, kColInstrument, "ASSET");
    m_pGrid->SetItemText(row, kColSymbol, std::string(asset.cAssetName, strnlen(asset.cAssetName, sizeof asset.cAssetName)));
    // The record holds hundredths: 12345 is shown as 123.45 at a precision of 2.
    m_pGrid->SetItemDouble(row, kColBuyPrice, f.buy / 100.0, 0, precision);
    m_pGrid->SetItemDouble(row, kColSellPrice, f.sell / 100.0, 0, precision);
    m_pGrid->SetItemDouble(row, kColLtp, f.last / 100.0, 0, precision);
    for (int column : {kColExpiry, kColValueDate, kColBuyVolume, kColSellVolume, kColSpread, kColTradedQty, kColLtpIndicator})
        m_pGrid->SetItemText(row, column, "");
    // Subtracting as doubles keeps two large 32-bit prices from overflowing. With last 10500 and
    // close 10000 the change is 5.00 and the percentage 500 * 100 / 10000 = 5.00; a close of 0
    // allows no percentage and shows a star.
    const double change = (static_cast<double>(f.last) - f.close) / 100.0;
    if (f.close != 0)
        m_pGrid->SetItemDouble(row, kColPercentChange,
                               (static_cast<double>(f.last) - f.close) * 100.0 / std::fabs(static_cast<double>(f.close)), 0, 2);
    else
        m_pGrid->SetItemText(row, kColPercentChange, "*");
    m_pGrid->SetItemDouble(row, kColPriceChange, change, 0, precision);
    for (int column = kColContractOI; column <= kColCC; ++column) m_pGrid->SetItemText(row, column, "");
    for (int column : {kColBuyYield, kColSellYield, kColLtpYield, kColStrike, kColOptionType, kColCA, kColMoney, kColUserBuy,
                       kColUserSell})
        m_pGrid->SetItemText(row, column, "");
    // Runs from 30 to 35 and so takes in the columns between delta and rho that have no id of
    // their own.
    for (int column = kColIV; column <= kColRho; ++column) m_pGrid->SetItemText(row, column, "");
    // The mark stays until ApplyAssetData empties the cell with the first broadcast for this
    // token.
    m_pGrid->SetItemText(row, kColUpdate, "?");
    // An asset with yields is subscribed as such; its yields start at 0.
    const int withYields = asset.dIrfValue > 0 ? 1 : 0;
    if (withYields)
        for (int column : {kColBuyYield, kColSellYield, kColLtpYield}) m_pGrid->SetItemDouble(row, column, 0.0, 0, precision);
    if (HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0)) {
        const int32_t subscription[3] = {m_nWatchNumber, withYields, asset.lAssetToken};
        gApp.m_Utility.PostToWindow(handler, WM_MW_SUBSCRIBE_ASSET, 0, subscription, sizeof subscription);
    }
    return 1;
}

// The header's numbers are read in host order, the body's as big-endian. The length check reaches
// the end of the sell yield, 122 + 4 = 126, so the reads below need no checks of their own.
void CMarketWatch::ApplyAssetData(const uint8_t* msg, size_t length) {
    // Only what the node holds is read: a message shorter than its last field changes nothing.
    if (msg == nullptr || !m_pGrid || length < kHostHeaderLength + kAssetDataRead) return;
    int16_t code = 0, error = 0;
    std::memcpy(&error, msg + 12, sizeof error);
    std::memcpy(&code, msg + 10, sizeof code);
    if (error != 0 || code != TC_ASSET_DATA_BCAST) return;
    const uint8_t* body = msg + kHostHeaderLength;
    const auto token = static_cast<int32_t>(ReadBE32(body));
    ldb_asset_info asset{};
    if (Db() == nullptr || Db()->GetAssetInfoFromDB(token, &asset) != 0) return;
    if (token < 1 || token > kLastCmToken) return;
    const auto buyPrice = static_cast<int32_t>(ReadBE32(body + 18));
    const auto buyYield = static_cast<int32_t>(ReadBE32(body + 22));
    const auto sellPrice = static_cast<int32_t>(ReadBE32(body + 118));
    const auto sellYield = static_cast<int32_t>(ReadBE32(body + 122));
    // The scan goes on to the last row, as the same asset may stand in several.
    for (int row = 0; row < m_pGrid->GetRowCount(); ++row) {
        if (GetRowKind(row) != kAssetKind || m_pGrid->GetRowData(row, kMwAttrToken) != token) continue;
        if (Db()->GetAssetInfoFromDB(token, &asset) != 0) continue;
        WriteValueWithDirection(row, kColBuyPrice, buyPrice / 100.0, 1);
        WriteValueWithDirection(row, kColSellPrice, sellPrice / 100.0, 0);
        // Yields go to the formatter as they arrive, whereas the prices above are divided by 100
        // first.
        m_pGrid->SetItemText(row, kColBuyYield, YieldText(buyYield, asset.iAssetValueA));
        m_pGrid->SetItemText(row, kColSellYield, YieldText(sellYield, asset.iAssetValueA));
        m_pGrid->SetItemText(row, kColUpdate, "");
    }
}
