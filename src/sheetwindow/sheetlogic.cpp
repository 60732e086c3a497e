#include "sheetwindow/sheetlogic.h"

#include "sheet/kit/cellrules.h"

#include "platform/settings/numeric.h"

#include <algorithm>
#include <cmath>

namespace dravin::sheet {

bool IsSheetFunction(int index)
{
    switch (index) {
    case FnSave: case FnPrint: case FnCut: case FnCopy: case FnPaste: case FnFind:
    case FnPrevious: case FnNext: case FnHelp: case FnClose: case FnReload: case FnRepeat:
        return true;
    default:
        return false;
    }
}

int16_t ToolbarTag(int index)
{
    switch (index) {
    case FnSave: return 170;
    case FnPrint: return 171;
    case FnCut: return 172;
    case FnCopy: return 173;
    case FnPaste: return 174;
    case FnFind: return 175;
    case FnPrevious: return 176;
    case FnNext: return 177;
    case FnHelp: return 178;
    case FnClose: return 179;
    case FnReload: return 180;
    case 19:
    case FnRepeat: return 181;
    default: return 0;
    }
}

QVector<int> ButtonsDisabledFor(int16_t program)
{
    const kit::WindowFacts &w = kit::WindowFactsOf(program);
    QVector<int> off;
    if (w.noPrint) off << FnPrint;
    if (w.noSave) off << FnSave;
    if (w.noCut) off << FnCut;
    if (w.noCopy) off << FnCopy;
    if (w.noPaste) off << FnPaste;
    return off;
}

std::optional<QString> HintLineFor(int16_t program)
{
    const kit::WindowFacts &w = kit::WindowFactsOf(program);
    if (w.hintFromFill)
        return std::nullopt;
    return w.hintLine;
}

QVector<int16_t> RequestListFor(int16_t msgId, uint8_t yozType)
{
    switch (msgId) {
    case 6: return {111, 6};
    case 173: return {111, 173};
    case 12: return {181, 12};
    case 46: return {228, 46};
    case 47: return {229, 47};
    case 62: return {57, 62};
    case 82: return {241, 82};
    case 89: return {88, 89};
    case 95: return {23, 95};
    case 144: return {144, 145};
    case 163: return {163, 15};
    case 155: return yozType == 0 ? QVector<int16_t>{157, 155} : QVector<int16_t>{155};
    default: return {msgId};
    }
}

QString Key237(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    if (answer.size() >= 6)
        return answer.left(6);
    return QString(6 - answer.size(), u'0') + answer;
}

bool OpenRefused(int16_t msgId, int16_t dbVersion, uint8_t yozType)
{
    return dbVersion >= 304 && msgId == 157 && yozType != 0;
}

int EntryOfProgram(const QVector<app::MmcListEntry> &list, int16_t program)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].mmc_no == program)
            return i;
    return -1;
}

namespace {
// Off line the programs of the on-line group (6) and of group 8 are passed over.
bool skippedOffLine(const app::MmcListEntry &e) { return e.mmc_group == 6 || e.mmc_group == 8; }
} // namespace

NeighbourStep NeighbourOf(const QVector<app::MmcListEntry> &list, int16_t program, uint8_t direction,
                          bool onLine)
{
    const int current = EntryOfProgram(list, program);
    if (current < 0)
        return {};
    const int last = static_cast<int>(list.size()) - 1;
    if (direction == FnPrevious) {
        if (current == 0)
            return {NeighbourStep::AtFirst, -1};
        if (onLine)
            return {NeighbourStep::Open, current - 1};
        for (int i = current - 1; i >= 0; --i)
            if (!skippedOffLine(list[i]))
                return {NeighbourStep::Open, i};
        return {};
    }
    if (direction == FnNext) {
        if (onLine)
            return current == last ? NeighbourStep{NeighbourStep::AtLast, -1} : NeighbourStep{NeighbourStep::Open, current + 1};
        for (int i = current + 1; i <= last; ++i)
            if (!skippedOffLine(list[i]))
                return {NeighbourStep::Open, i};
        return {NeighbourStep::AtLast, -1};
    }
    return {};
}

QVector<int16_t> UploadListFor(int16_t program)
{
    const std::vector<int16_t> &list = kit::WindowFactsOf(program).uploadList;
    if (!list.empty())
        return QVector<int16_t>(list.begin(), list.end());
    return {program};
}

bool SaveDropsLink(int16_t program, bool systemResetPending)
{
    using Drops = kit::WindowFacts::DropsLink;
    const Drops drops = kit::WindowFactsOf(program).dropsLink;
    return drops == Drops::Always || (drops == Drops::WhenResetPending && systemResetPending);
}

PrintKind PrintKindFor(int16_t program, int gridRows)
{
    const kit::WindowFacts &w = kit::WindowFactsOf(program);
    if (w.keyLabelPrint)
        return gridRows == 9 || gridRows == 45 ? PrintKind::KeyLabels : PrintKind::Preview;
    if (w.printsExport)
        return PrintKind::Export;
    return PrintKind::Preview;
}

bool IsRepeatNumber(const QString &answer)
{
    const QString t = answer.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

QString NextRepeatValue(const QString &value)
{
    const double next = NumericValue(value) + 1;
    if (std::floor(next) == next && std::fabs(next) < 9e15)
        return QString::number(static_cast<int64_t>(next));
    return QString::number(next, 'g', 15);
}

int FindColumnFor(int16_t program, int fixedCols)
{
    const kit::WindowFacts &w = kit::WindowFactsOf(program);
    if (w.findColumn >= 0)
        return w.findColumn;
    return w.findBeforeLastFixed ? fixedCols - 2 : fixedCols - 1;
}

int FindTargetColumn(int16_t program, int fixedCols)
{
    const int target = kit::WindowFactsOf(program).findTarget;
    return target >= 0 ? target : fixedCols;
}

uint8_t FunctionOfControlKey(int charCode)
{
    switch (charCode) {
    case 3: return FnCopy;
    case 6: return FnFind;
    case 16: return FnPrint;
    case 18: return FnRepeat;
    case 19: return FnSave;
    case 22: return FnPaste;
    case 24: return FnCut;
    default: return 0;
    }
}

int WheelTargetRow(int row, int rows, int fixedRows, int delta)
{
    if (delta <= 0)
        return row + 10 < rows ? row + 10 : rows - 1;
    return row - 10 > fixedRows ? row - 10 : fixedRows;
}

bool MouseHookDisabled(const QString &commandLine)
{
    return commandLine.contains(QStringLiteral("MOUSE_NO"), Qt::CaseSensitive);
}

GridResize ResizeGridForm(int windowWidth, int windowHeight, int toolbarHeight)
{
    GridResize out;
    if (windowWidth > 1500)
        out.width = windowWidth - 1000;
    const int h = windowHeight - (toolbarHeight - 450);
    if (h > 3000)
        out.height = h - 2000;
    return out;
}

} // namespace dravin::sheet
