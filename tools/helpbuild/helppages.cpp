#include "helppages.h"

#include "core/language.h"
#include "core/maincommands.h"
#include "core/state.h"
#include "platform/grid/sheetgrid.h"
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"

namespace dravin::help {

namespace {

// Label texts of the pages.
constexpr int16_t kTextContents = 30360;
constexpr int16_t kTextColumns = 30361;
constexpr int16_t kTextSelectors = 30362;
constexpr int16_t kTextColumn = 30363;
constexpr int16_t kTextChoices = 30364;
constexpr int16_t kTextRange = 30365;

QString lang(int16_t id) { return app::GetLangText(id).toHtmlEscaped(); }

// A header cell's text on one line.
QString oneLine(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t.simplified();
}

// The header of a grid column: its fixed cells top down, each text once.
QString columnHeader(const grid::SheetGrid &g, int col)
{
    QStringList parts;
    for (int r = 0; r < g.fixedRows(); ++r) {
        const QString t = oneLine(g.textMatrix(r, col));
        if (!t.isEmpty() && !parts.contains(t))
            parts << t;
    }
    return parts.join(QStringLiteral(" / "));
}

// The first data row the sheet shows, -1 when it shows none.
int firstShownRow(const grid::SheetGrid &g)
{
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.rowIsShown(r))
            return r;
    return -1;
}

// The range the cells of a column are checked against, asked of the
// column's first data cell: its after-edit rules run on a probe value and
// the range check tells its bounds.  The cell keeps its text.
std::optional<std::pair<int, int>> probeRange(sheet::EditContext &edit, int row, int col)
{
    grid::SheetGrid &g = edit.grid();
    g.select(row, col);
    sheet::CellEnterEntry(edit);
    if (g.editable() == grid::Editable::None)
        return std::nullopt;
    std::optional<std::pair<int, int>> range;
    const auto previous = sheet::SetRangeCheckObserver([&range](int32_t minimum, int32_t maximum) {
        if (!range)
            range = std::pair<int, int>{minimum, maximum};
    });
    const QString kept = g.textMatrix(row, col);
    try {
        g.setTextMatrix(row, col, QStringLiteral("1"));
        sheet::AfterEdit(edit, row, col);
    } catch (const std::exception &) {
    }
    sheet::SetRangeCheckObserver(previous);
    g.setTextMatrix(row, col, kept);
    return range;
}

QByteArray page(const QString &locale, const QString &title, const QString &body)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n").arg(locale);
    html += QStringLiteral("<title>%1</title>\n").arg(title.toHtmlEscaped());
    html += QStringLiteral("<style>body{font-family:sans-serif}table{border-collapse:collapse}"
                           "td,th{border:1px solid #999;padding:2px 6px;vertical-align:top;text-align:left}</style>\n");
    html += QStringLiteral("</head>\n<body>\n") + body + QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

} // namespace

ProgramHelp DescribeProgram(int16_t mmc, const QString &title, RangeCache &ranges)
{
    ProgramHelp help;
    help.number = mmc;
    help.title = title;
    grid::SheetGrid form;
    grid::SheetGrid toll;
    sheet::SheetEnv env;
    env.grdForm = &form;
    env.grdToll = &toll;
    sheet::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(env, sel);

    for (const sheet::SelectorModel *s : {&env.cboTenant, &env.cboGroup}) {
        if (!s->visible() || (s->listCount() == 0 && s->caption().trimmed().isEmpty()))
            continue;
        help.selectors.append({oneLine(s->caption()), s->entries()});
    }

    sheet::EditContext edit;
    edit.env = &env;
    edit.mmc = mmc;
    // A sheet without rows on the empty site (its rows come from the
    // exchange or from stations the site does not have yet) is asked on a
    // blank row of its own.
    int row = firstShownRow(form);
    if (row < 0 && form.cols() > form.fixedCols()) {
        form.setRows(form.fixedRows() + 1);
        row = form.fixedRows();
    }
    for (int col = 0; col < form.cols(); ++col) {
        if (!form.colIsShown(col))
            continue;
        ColumnHelp column;
        column.header = columnHeader(form, col);
        if (row >= 0 && col >= form.fixedCols()) {
            try {
                sheet::BeforeCellEdit(edit, row, col);
                column.choices = grid::SheetGrid::parseComboList(form.comboList()).entries;
            } catch (const std::exception &) {
            }
            form.setComboList(QString());
            const QPair<int, int> key{mmc, col};
            if (!ranges.contains(key))
                ranges.insert(key, probeRange(edit, row, col));
            column.range = ranges.value(key);
        }
        if (column.header.isEmpty() && column.choices.isEmpty() && !column.range)
            continue;
        help.columns.append(column);
    }
    return help;
}

QByteArray ProgramPage(const ProgramHelp &program, const QString &locale)
{
    QString body;
    body += QStringLiteral("<p><a href=\"index.html\">%1</a></p>\n").arg(lang(kTextContents));
    body += QStringLiteral("<h1>%1</h1>\n").arg(program.title.toHtmlEscaped());
    if (!program.selectors.isEmpty()) {
        body += QStringLiteral("<h2>%1</h2>\n<dl>\n").arg(lang(kTextSelectors));
        for (const SelectorHelp &s : program.selectors) {
            body += QStringLiteral("<dt>%1</dt>\n<dd>%2</dd>\n")
                        .arg(s.caption.toHtmlEscaped(), s.entries.join(QStringLiteral(", ")).toHtmlEscaped());
        }
        body += QStringLiteral("</dl>\n");
    }
    if (!program.columns.isEmpty()) {
        body += QStringLiteral("<h2>%1</h2>\n<table>\n<tr><th>%2</th><th>%3</th><th>%4</th></tr>\n")
                    .arg(lang(kTextColumns), lang(kTextColumn), lang(kTextChoices), lang(kTextRange));
        for (const ColumnHelp &c : program.columns) {
            const QString range = c.range ? QStringLiteral("%1 - %2").arg(c.range->first).arg(c.range->second)
                                          : QString();
            body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(c.header.toHtmlEscaped(), c.choices.join(QStringLiteral(", ")).toHtmlEscaped(), range);
        }
        body += QStringLiteral("</table>\n");
    }
    return page(locale, program.title, body);
}

QByteArray ContentsPage(const QVector<ProgramHelp> &programs, const QString &locale)
{
    QString body = QStringLiteral("<h1>%1</h1>\n<ul>\n").arg(lang(kTextContents));
    for (const ProgramHelp &p : programs)
        body += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                    .arg(app::HelpPageFileName(p.number), p.title.toHtmlEscaped());
    body += QStringLiteral("</ul>\n");
    return page(locale, app::GetLangText(kTextContents), body);
}

} // namespace dravin::help
