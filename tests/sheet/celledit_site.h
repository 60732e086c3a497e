// A sheet for the cell editing tests: the sheet core's test site with a grid
// of a given shape, an EditContext over it, scripted pick list and duplicate
// windows, and helpers that add edit rules, item texts and LineType rows.
#pragma once

#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"
#include "sheet/sheetsite.h"

#include "core/state.h"

#include <QMap>
#include <QStringList>

namespace dravin::test {

class CellEditSite : public SheetSite {
public:
    explicit CellEditSite(int16_t mmc, int rows = 6, int cols = 6, int16_t systemKind = 38,
                          int16_t dbVersion = 375)
        : SheetSite(systemKind, dbVersion)
    {
        grdForm.setRows(rows);
        grdForm.setCols(cols);
        grdForm.setFixedRows(1);
        grdForm.setFixedCols(0);
        ctx.env = &env;
        ctx.mmc = mmc;
        // The windows answer from the script: no choice unless a test sets one.
        hooks->pickList = [this](const QStringList &entries, QWidget *) {
            offered.append(entries);
            return pick;
        };
        hooks->duplicates = [this](sheet::DuplicateList &list, const sheet::PortMap &, QWidget *) {
            conflicts.append(list);
            return duplicateChoice;
        };
    }

    // A row of KeyPressEdit, BeforeEdit or AfterEdit for `mmc`: the digit
    // string and the parameters by position.
    void rule(const QString &table, int16_t mmc, int orientation, const QString &digits,
              const QMap<int, QString> &params = {}, const QString &masks = Applies())
    {
        QStringList f{QString::number(mmc), QString::number(orientation), digits};
        for (int k = 1; k <= 64; ++k)
            f << params.value(k, QStringLiteral("\\N"));
        AddRows(layout(), table, f.join(u'|') + u'|' + masks);
    }
    void item(int16_t mmc, int16_t id, const QString &text)
    {
        AddRows(layout(), QStringLiteral("item_english"),
                QStringLiteral("%1|%2|%3|0|%4").arg(mmc).arg(id).arg(text, Applies()));
    }
    void port(int port, int device, const QString &tenant1, const QString &tenant2 = QStringLiteral("\\N"))
    {
        AddRows(program(), QStringLiteral("724"), QStringLiteral("%1|%2|%3|%4").arg(port).arg(device).arg(tenant1, tenant2));
    }

    // Puts `text` into (row, col) as the cell's text when it was entered.
    void enter(int row, int col, const QString &text)
    {
        grdForm.setTextMatrix(row, col, text);
        grdForm.select(row, col);
        st->CellOldValue = text.trimmed();
    }
    // Enters (row, col) holding `before`, types `after` over it, commits.
    bool edit(int row, int col, const QString &before, const QString &after)
    {
        enter(row, col, before);
        grdForm.setTextMatrix(row, col, after);
        return sheet::AfterEdit(ctx, row, col);
    }
    // The key filter's verdict on one key with `editorText` in the editor.
    bool passes(int row, int col, const QString &editorText, int key)
    {
        grdForm.setTextMatrix(row, col, editorText);
        grdForm.select(row, col);
        int k = key;
        sheet::CellEditKeyPress(ctx, row, col, k);
        return k != 0;
    }

    sheet::ScopedEditHooks hooks;
    sheet::EditContext ctx;
    QString pick;                        // the pick list window's answer
    QList<QStringList> offered;          // what the pick list window showed
    sheet::DuplicateChoice duplicateChoice = sheet::DuplicateChoice::Cancel;
    QList<sheet::DuplicateList> conflicts;
};

} // namespace dravin::test
