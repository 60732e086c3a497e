#include "sheet/layout.h"
#include "sheet/kit/cellrules.h"

#include "sheet/kit/context.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <algorithm>

namespace dravin::sheet {

using kit::Try;

QString GetHeaderText(db::Recordset &texts, int16_t textId, bool twoLines, int16_t secondId)
{
    // The text's row is found once for both of its values: the language
    // text it points to, else its own text in the language in use (as
    // GetItemValue, then GetHeaderLabel, give them); a text without a row is
    // empty.
    auto caption = [&texts](int16_t id) {
        bool found = false;
        try {
            found = kit::FindApplicable(texts, QStringLiteral("text_id = ?"), {id});
        } catch (const db::DbError &) {
            // A table without the expected columns has no text.
        }
        if (!found)
            return QString();
        if (texts.fieldCount() >= 4) {
            const QVariant lang = texts.value(3);
            if (!lang.isNull() && static_cast<int16_t>(lang.toInt()) != 32767)
                return app::GetLangText(static_cast<int16_t>(lang.toInt()));
        }
        return app::GetHeaderRowText(texts);
    };
    const QString first = caption(textId);
    if (!twoLines)
        return first;
    return first + QChar(10) + QChar(13) + caption(secondId);
}

HeaderScheme HeaderSchemeOf(int16_t mmc, int16_t dbVersion)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->headerScheme)
        return own->headerScheme(dbVersion);
    return HeaderScheme::General;
}

void WriteHeaderTexts(grid::SheetGrid &grid, db::Recordset &texts, int16_t mmc, HeaderScheme scheme)
{
    auto T = [&texts](int id) { return GetHeaderText(texts, static_cast<int16_t>(id)); };
    auto T2 = [&texts](int id, int second) {
        return GetHeaderText(texts, static_cast<int16_t>(id), true, static_cast<int16_t>(second));
    };
    auto put = [&grid](int r, int c, auto &&text) { Try([&] { grid.setTextMatrix(r, c, text()); }); };
    const int rows = grid.rows();
    const int cols = grid.cols();
    const int fixedRows = grid.fixedRows();
    const int fixedCols = grid.fixedCols();
    const QString crlf = QStringLiteral("\r\n");

    switch (scheme) {
    case HeaderScheme::General: {
        int k = 0;
        for (int r = 0; r < rows; ++r) {
            const int last = r < fixedRows ? cols : fixedCols;
            for (int c = 0; c < last; ++c, ++k)
                put(r, c, [&] { return T(k); });
        }
        break;
    }
    case HeaderScheme::TwoTextsPerCol:
        for (int c = 0; c < cols; ++c)
            put(0, c, [&] {
                const QString second = T(2 * c + 1);
                return second.isEmpty() ? T(2 * c) : T(2 * c) + crlf + second;
            });
        break;
    case HeaderScheme::Scheme615:
        for (int c = 0; c < cols; ++c)
            put(0, c, [&] { return T(2 * c) + crlf + T(2 * c + 1); });
        put(1, 0, [&] { return T(2 * cols); });
        break;
    case HeaderScheme::TwoRows:
        for (int c = 0; c < cols; ++c) {
            put(0, c, [&] { return T(2 * c); });
            put(1, c, [&] { return T(2 * c + 1); });
        }
        break;
    case HeaderScheme::Scheme425:
    case HeaderScheme::Scheme4251:
        Try([&] {
            grid.setMergeCells(grid::MergeFixedOnly);
            grid.setMergeRow(0, true);
        });
        put(0, 1, [&] { return T(1); });
        put(0, 2, [&] { return T(2); });
        for (int c = fixedCols; c < cols; ++c)
            put(0, c, [&] { return scheme == HeaderScheme::Scheme425 ? T2(c, c + 30) : T2(c, cols + c); });
        break;
    case HeaderScheme::TwoLinesFromCol1:
        put(0, 1, [&] { return T(1); });
        for (int c = fixedCols; c < cols; ++c)
            put(0, c, [&] { return T2(c, cols + c); });
        break;
    case HeaderScheme::Scheme804:
        for (int c = 0; c < cols; ++c)
            put(0, c, [&] { return T2(c, cols + c); });
        break;
    case HeaderScheme::Scheme733:
    case HeaderScheme::Scheme734: {
        int k = 0;
        for (int r = 0; r < fixedRows; ++r)
            for (int c = 0; c < cols; ++c, ++k)
                put(r, c, [&] {
                    if (scheme == HeaderScheme::Scheme733) {
                        if (k == 1 || k == 8 || k == 21 || k == 22 || k == 25)
                            return T2(k, cols + k);
                        if (k == 27 || k == 34 || k == 47 || k == 48 || k == 51)
                            return T2(k - cols, k);
                        return T(k);
                    }
                    if (k == 0)
                        return T2(0, cols);
                    if (k == 6)
                        return T2(6 - cols, 6);
                    return T(k);
                });
        break;
    }
    }
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->headerTexts)
        own->headerTexts(grid, scheme);
}

bool IsGroupComboProgram(int16_t mmc)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    return own && (own->selectors || own->groupSelector);
}

namespace {

// A flag character: on when it is a non-zero number.
bool flagOn(const QString &text, int index)
{
    if (index < 0 || index >= text.size())
        return false;
    return NumericValue(text.mid(index, 1)) != 0;
}

void setUpTenantSelector(SheetEnv &env, db::Recordset &texts, int16_t mmc, bool shown)
{
    const int16_t kind = app::state().SystemKind;
    SelectorModel &tenant = env.cboTenant;
    if (!shown) {
        Try([&] { tenant.setVisible(false); });
        return;
    }
    Try([&] { tenant.setCaption(GetHeaderText(texts, 300)); });
    Try([&] { tenant.setVisible(true); });
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(mmc); own && own->tenantSelector) {
        own->tenantSelector(env);
    } else {
        const kit::ProgramRules *rules = kit::ProgramRulesOf(mmc);
        const int tenants = rules && rules->tenantCount ? rules->tenantCount(kind) : 2;
        for (int n = 1; n <= tenants; ++n)
            tenant.addItem(QString::number(n));
        if ((kind >= 17 && kind <= 29) || kind == 38)
            tenant.setVisible(false);
    }
    tenant.setText(QStringLiteral("1"));
}

} // namespace

bool LayoutSheet(SheetEnv &env, const SheetSelection &sel, LayoutKind kind)
{
    const app::State &s = app::state();
    const int16_t mmc = sel.mmc_no;
    std::unique_ptr<db::Recordset> draw;
    bool found = false;
    Try([&] {
        app::state().SqlText = QStringLiteral("SELECT * FROM sheet_draw");
        // Only the program's rows are read: the first that applies is the
        // same row the whole table would give.
        draw = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM sheet_draw WHERE mmc_no = ?"), {mmc});
        found = kit::FindApplicable(*draw, QStringLiteral("mmc_no = ?"), {mmc});
    });
    if (!found) {
        dialogs::MsgBox(app::GetLangText(2340), dialogs::Icon::Information, dialogs::Buttons::Ok,
                        app::GetLangText(2341));
        return false;
    }

    std::unique_ptr<db::Recordset> texts;
    Try([&] {
        app::state().SqlText = QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = %1").arg(mmc);
        texts = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {mmc});
    });

    auto value = [&draw](int pos) -> QVariant {
        QVariant v;
        Try([&] { v = draw->value(pos); });
        return v;
    };
    const QString selectorFlags = value(1).toString();

    if (kind == LayoutKind::Build) {
        Try([&] { env.cboTenant.clear(); });
        Try([&] { env.cboGroup.clear(); });
        if (texts) {
            setUpTenantSelector(env, *texts, mmc, flagOn(selectorFlags, 0));
        } else {
            Try([&] { env.cboTenant.setVisible(flagOn(selectorFlags, 0)); });
        }
        if (!flagOn(selectorFlags, 1)) {
            Try([&] { env.cboGroup.setVisible(false); });
        } else {
            Try([&] {
                if (texts)
                    env.cboGroup.setCaption(GetHeaderText(*texts, 301));
            });
            Try([&] { env.cboGroup.setVisible(true); });
        }
        const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
        if (s.SystemKind >= 9 && s.SystemKind <= 16 && !(own && own->tenantSelector))
            Try([&] { env.cboTenant.setVisible(false); });
    }

    grid::SheetGrid &grid = *env.grdForm;
    const QVariant fixedColsV = value(2), fixedRowsV = value(3), colsV = value(4), rowsV = value(5);
    Try([&] { grid.setFixedCols(fixedColsV.isNull() ? 0 : fixedColsV.toInt()); });
    Try([&] { grid.setFixedRows(fixedRowsV.isNull() ? 0 : fixedRowsV.toInt()); });
    Try([&] { grid.setCols(colsV.isNull() ? grid.fixedCols() : colsV.toInt()); });
    Try([&] { grid.setRows(rowsV.isNull() ? grid.fixedRows() : rowsV.toInt()); });

    if (flagOn(value(8).toString(), 0)) {
        QString merge;
        Try([&] { merge = draw->value(QStringLiteral("MergeCells")).toString(); });
        Try([&] { grid.setMergeCells(merge.isEmpty() ? 0 : static_cast<int>(NumericValue(merge.left(1)))); });
        const int cols = grid.cols();
        for (int c = 0; c < cols; ++c)
            Try([&] { grid.setMergeCol(c, flagOn(merge, c + 1)); });
        const int lastRow = rowsV.isNull() ? grid.fixedRows() : grid.rows();
        for (int r = 0; r < lastRow; ++r)
            Try([&] { grid.setMergeRow(r, flagOn(merge, cols + r + 1)); });
    }

    if (texts) {
        const HeaderScheme scheme =
            kind == LayoutKind::Build ? HeaderSchemeOf(mmc, s.DbVersion) : HeaderScheme::General;
        WriteHeaderTexts(grid, *texts, mmc, scheme);
    }

    const QVariant defaultWidth = value(6);
    for (int c = 0; c < grid.cols(); ++c) {
        Try([&] {
            const QVariant own = c <= 20 ? value(c + 10) : QVariant();
            const QVariant w = own.isNull() ? defaultWidth : own;
            if (!w.isNull())
                grid.setColWidth(c, w.toInt());
        });
        Try([&] { grid.setColAlignment(c, grid::Align::CenterCenter); });
    }

    const QVariant defaultHeight = value(7);
    const kit::ProgramRules *own = kit::ProgramRulesOf(mmc);
    const int rowHeightMin = own && own->fixedRowHeightMin >= 0 ? own->fixedRowHeightMin : 350;
    for (int r = 0; r < grid.fixedRows(); ++r) {
        Try([&] { grid.setRowHeightMin(rowHeightMin); });
        Try([&] {
            const QVariant own = r <= 4 ? value(r + 31) : QVariant();
            const QVariant h = own.isNull() ? defaultHeight : own;
            if (!h.isNull())
                grid.setRowHeight(r, h.toInt());
        });
    }
    if (!defaultHeight.isNull())
        for (int r = grid.fixedRows(); r < grid.rows(); ++r)
            Try([&] { grid.setRowHeight(r, defaultHeight.toInt()); });
    return true;
}

} // namespace dravin::sheet
