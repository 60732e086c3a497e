#include "convert/convchoices.h"

#include "core/filenames.h"
#include "core/language.h"
#include "files/fileinfo.h"
#include "files/passcode.h"
#include "files/siteguard.h"
#include "files/versionup.h"
#include "core/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dravin::convert {

namespace {

constexpr int kBaseKind[6] = {9, 13, 1, 5, 30, 34};
constexpr int16_t kTextNone = 10000;

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

int modelOfKind(int kind)
{
    if (in(kind, 9, 12)) return 0;
    if (in(kind, 13, 16)) return 1;
    if (in(kind, 1, 4)) return 2;
    if (in(kind, 5, 8)) return 3;
    if (in(kind, 30, 33)) return 4;
    if (in(kind, 34, 37)) return 5;
    return -1;
}

QString none() { return app::GetLangText(kTextNone); }

// The place a pick-list entry names for the fixed entries of a card kind:
// the slot of cabinet 0 (255: none), by the entry's position.
int fixedSlot(const QString &card, int pick)
{
    if (pick <= 0)
        return 255;
    if (card == QLatin1String("MISC"))
        return pick == 1 ? 8 : 10;
    if (card == QLatin1String("LAN"))
        return 8;
    if (card == QLatin1String("XEJ"))
        return 9;
    return 8 + pick;   // R2, CID, QEB
}

bool isFixedCard(const QString &c)
{
    static const QStringList fixed = {QStringLiteral("MISC"), QStringLiteral("LAN"), QStringLiteral("XEJ"),
                                      QStringLiteral("R2"),   QStringLiteral("CID"), QStringLiteral("QEB")};
    return fixed.contains(c);
}

// What the conversion reads of a source's row in force of file_info.
struct SourceRow {
    bool found = false;
    QVariant passCode, kind, country, countryName, major, minor;
};

SourceRow readSourceRow(db::Database &file)
{
    SourceRow out;
    auto rs = file.openRecordset(QStringLiteral("SELECT * FROM file_info"));
    if (!files::FindRowInForce(*rs))
        return out;
    const auto field = [&rs](const char *name) {
        const int i = rs->fieldIndex(QLatin1String(name));
        return i < 0 ? QVariant() : rs->value(i);
    };
    out.found = true;
    out.passCode = field("passcode");
    out.kind = files::FileSystemKindOfRow(*rs);
    // A form without country_id (2.10) is of the country the pass-code
    // window reads for it.
    out.country = rs->fieldIndex(QStringLiteral("country_id")) >= 0 ? field("country_id")
                                                                    : QVariant(files::FileFacts{}.country);
    out.countryName = field("country_name");
    out.major = field("version_major");
    out.minor = field("version_minor");
    return out;
}

} // namespace

ConvChoices::ConvChoices()
{
    versionUp = [](const QString &copy, int16_t version) {
        // The version-up works on the file DbFilePath names; the shared
        // state it touches is put back afterwards.
        app::State &s = app::state();
        const QString path = s.DbFilePath;
        const int16_t kind = s.SystemKind, source = s.SourceVersion, db = s.DbVersion;
        s.DbFilePath = copy;
        const bool ok = files::BringUpOpenFile(version);
        s.DbFilePath = path;
        s.SystemKind = kind;
        s.SourceVersion = source;
        s.DbVersion = db;
        return ok;
    };
    for (auto &row : cards_)
        row = CardRow{};
}

ConvChoices::~ConvChoices() = default;

QString ConvChoices::ModelName(int option)
{
    static const char *names[6] = {"Zentra100 MEM3", "Zentra100 MEM4", "Zentra500M",
                                   "Zentra500L",     "Zentra500MP",    "Zentra500LP"};
    return option >= 0 && option < 6 ? QString::fromLatin1(names[option]) : QString();
}

QString ConvChoices::EditionName(int index)
{
    static const char *names[4] = {"Standard", "Enhanced", "Hotel", "All"};
    return index >= 0 && index < 4 ? QString::fromLatin1(names[index]) : QString();
}

int16_t ConvChoices::ChooseSource(const QString &chosen)
{
    QString path = chosen;
    if (!QFileInfo(path).fileName().contains(u'.'))
        path += QStringLiteral(".qzd");
    refusal_.clear();
    switch (const auto problem = system::CheckFileName(path)) {
    case system::FileNameProblem::None: break;
    case system::FileNameProblem::Missing: return 9151;
    default:
        refusal_ = app::FileNameProblemText(problem);
        return kTextSourceRefused;
    }
    pending_ = path;
    return 0;
}

int16_t ConvChoices::Accept(const QString &typed)
{
    const QString path = pending_;
    refusal_.clear();
    if (path.isEmpty() || typed.trimmed().isEmpty()) {
        pending_.clear();
        return 0;
    }
    const auto refuse = [this](const QString &why) {
        refusal_ = why;
        return kTextSourceRefused;
    };
    // The source is a file from elsewhere: it passes the guards of File >
    // Open (its lock, SQL of its own refused, its rows checked against its
    // tables' constraints, each statement bounded in time) before anything
    // of it is read.  They run on a private copy, where a crash's journal is
    // rolled back and its log folded in: the user's file is never written.
    auto copyDir = std::make_unique<QTemporaryDir>();
    if (!copyDir->isValid())
        return kTextSourceUnreadable;
    const QString copy = QDir(copyDir->path()).filePath(QFileInfo(path).fileName());
    files::SiteFileProblem problem = files::SiteFileProblem::None;
    QString detail;
    std::unique_ptr<db::Database> file =
        files::OpenSiteFileCopy(path, copy, &problem, sourceTimeLimitMs, &detail);
    if (!file)
        return refuse(files::SiteFileProblemText(problem, detail));
    // The row in force of file_info, its fields taken by their names: each
    // form a release wrote (2.10 on) holds them at other places, and the
    // row in force is the one File > Open takes (files::FindRowInForce).
    SourceRow row;
    try {
        row = readSourceRow(*file);
    } catch (const db::DbError &e) {
        return e.number() == db::kTimeLimitError ? refuse(files::SiteFileProblemText(files::SiteFileProblem::TooSlow))
                                                 : kTextSourceUnreadable;
    }
    if (!row.found)
        return kTextSourceUnreadable;
    if (row.passCode.isNull())
        return 9150;
    if (!files::PassCodeMatches(typed, row.passCode.toString()))
        return 2226;
    if (files::FileInfoValueMissing(row.kind) || files::FileInfoValueMissing(row.country))
        return 9148;
    const int kind = row.kind.toInt();
    if (modelOfKind(kind) < 0 || modelOfKind(kind) == 5)
        return 9149;
    int16_t version = 0;
    try {
        version = files::FileVersionFromFields(row.major, row.minor);
    } catch (const db::DbError &e) {
        return refuse(e.text());
    }
    try {
        if (const auto why = SourcePortsProblem(*file, int16_t(kind)))
            return refuse(*why);
    } catch (const db::DbError &e) {
        return refuse(app::DbErrorText(e));
    }

    // The copy is taken into use as File > Open takes a file, whatever its
    // version (an older one brought up to date, a current or later one
    // checked against the template), and the run reads that copy: a file
    // put at the user's path after the pass code is never converted.
    file.reset();
    if (!versionUp || !versionUp(copy, version))
        return kTextSourceNotUpdated;
    // The copy is the tool's own from here on: its row is read again as the
    // version-up left it.
    try {
        file = db::Database::open(copy, db::Database::OpenMode::ReadOnly);
        row = readSourceRow(*file);
    } catch (const db::DbError &) {
        return kTextSourceNotUpdated;
    }
    if (!row.found || files::FileInfoValueMissing(row.country))
        return 9148;
    accepted_ = path;
    work_ = copy;
    copyDir_ = std::move(copyDir);
    pending_.clear();
    sourceKind_ = int16_t(kind);
    country_ = int16_t(row.country.toInt());
    countryName_ = row.countryName.toString().trimmed();
    passCode_ = row.passCode.toString().trimmed();
    InitConvChoices(*file);
    return 0;
}

void ConvChoices::InitConvChoices(db::Database &source)
{
    const int model = modelOfKind(sourceKind_);
    enabled_.fill(false);
    option_ = model == 4 ? 5 : model;
    kindIndex_ = model == 4 ? 0 : sourceKind_ - kBaseKind[model];
    switch (model) {
    case 0: enabled_[0] = enabled_[1] = true; break;
    case 1: enabled_[1] = true; break;
    case 2: enabled_[2] = enabled_[3] = enabled_[4] = enabled_[5] = true; break;
    case 3: enabled_[3] = enabled_[5] = true; break;
    case 4: enabled_[5] = true; break;
    default: break;
    }
    targetKind_ = model == 4 ? int16_t(sourceKind_ + 4) : sourceKind_;
    editionEnabled_ = model != 4;
    moves_.assign(4, ConvCardMove{255, 0, 255});
    if (model == 2 || model == 4)
        FillCardGrid(source);
    else
        for (auto &r : cards_)
            r = CardRow{none(), none(), false};
}

void ConvChoices::FillCardGrid(db::Database &source)
{
    sourceSlotsUsed_.clear();
    sourceHasCardMap_ = false;
    const bool mp = in(sourceKind_, 30, 33);
    QHash<int, int> cardAt;     // slot -> card of cabinet 0
    QHash<int, QString> names;  // card id -> name
    try {
        db::RowReader r(source, QStringLiteral("SELECT cabinet_no, slot_no, card_id FROM [999]"));
        while (r.next()) {
            sourceHasCardMap_ = true;
            if (r.value(0).toInt() == 0 && !r.value(2).isNull() && r.value(2).toInt() != 255) {
                cardAt[r.value(1).toInt()] = r.value(2).toInt();
                sourceSlotsUsed_ << r.value(1).toInt();
            }
        }
    } catch (const db::DbError &) {
    }
    if (app::State *s = &app::state(); s->SheetInfoDb) {
        try {
            db::RowReader r(*s->SheetInfoDb, QStringLiteral("SELECT card_id, name FROM card_define WHERE syskind = 1"));
            while (r.next())
                if (!names.contains(r.value(0).toInt()))
                    names[r.value(0).toInt()] = r.value(1).toString().trimmed();
        } catch (const db::DbError &) {
        }
    }
    for (int k = 0; k < 4; ++k) {
        CardRow &row = cards_[k];
        row = CardRow{none(), none(), false};
        if (!cardAt.contains(8 + k))
            continue;
        const int id = cardAt[8 + k];
        moves_[k].CardId = id;
        if (names.value(id).isEmpty())
            continue;
        row.card = names[id];
        row.editable = true;
        if (k == 0) {
            row.target = app::GetLangText(227) + QStringLiteral("2-") + app::GetLangText(228) + QStringLiteral("9");
            moves_[0].TargetCabinet = 1;
            moves_[0].TargetSlot = 8;
            continue;
        }
        int16_t text = 0;
        switch (id) {
        case 37: text = 9159; moves_[k].TargetSlot = 9; break;
        case 40: text = 9160; moves_[k].TargetSlot = 10; break;
        case 41: text = 9162; moves_[k].TargetSlot = 8; break;
        default: break;
        }
        if (text)
            row.target = app::GetLangText(text) + (mp ? QStringLiteral("2") : QString()) + u' ' + app::GetLangText(108);
    }
}

QStringList ConvChoices::PickList(int row) const
{
    if (row < 0 || row > 3)
        return {};
    const QString c = cards_[row].card;
    if (c.isEmpty() || c == none())
        return {};
    const QString v = in(sourceKind_, 30, 33) ? QStringLiteral("2") : QString();
    QStringList list{none()};
    if (c == QLatin1String("MISC"))
        list << QStringLiteral(" 3rd slot of KVX%1 Card ").arg(v) << QStringLiteral(" 2nd slot of ZVX%1 Card").arg(v);
    else if (c == QLatin1String("LAN"))
        list << QStringLiteral(" 3rd slot of KVX%1 Card").arg(v);
    else if (c == QLatin1String("XEJ"))
        list << QStringLiteral(" 1st slot of ZVX%1").arg(v);
    else if (isFixedCard(c))
        list << QStringLiteral(" 1st slot of ZVX%1 Card ").arg(v) << QStringLiteral(" 2nd slot of ZVX%1 Card ").arg(v)
             << QStringLiteral(" 3rd slot of ZVX%1 Card").arg(v);
    else {
        if (sourceHasCardMap_)
            for (int n = 1; n <= 8; ++n)
                if (!sourceSlotsUsed_.contains(n - 1))
                    list << QStringLiteral("Cabinet1-Slot%1").arg(n);
        for (int c2 = 2; c2 <= 3; ++c2)
            for (int s = 1; s <= 9; ++s)
                list << QStringLiteral("Cabinet%1-Slot%2").arg(c2).arg(s);
    }
    return list;
}

int16_t ConvChoices::ChooseCardTarget(int row, int pickIndex)
{
    const QStringList list = PickList(row);
    if (pickIndex < 0 || pickIndex >= list.size() || !cards_[row].editable)
        return 0;
    const QString t = list[pickIndex].trimmed();
    if (!t.isEmpty() && t != none())
        for (int other = 0; other < 4; ++other)
            if (other != row && cards_[other].target.trimmed() == t)
                return 9158;
    cards_[row].target = t;
    const QString c = cards_[row].card;
    if (isFixedCard(c)) {
        moves_[row].TargetSlot = fixedSlot(c, pickIndex);
    } else if (pickIndex == 0) {
        moves_[row].TargetSlot = 255;
    } else {
        // "CabinetC-SlotS": the user's cabinet and slot count from 1.
        moves_[row].TargetCabinet = t.mid(7, 1).toInt() - 1;
        moves_[row].TargetSlot = t.mid(13).toInt() - 1;
    }
    return 0;
}

void ConvChoices::ChooseOption(int option)
{
    if (option < 0 || option > 5 || !enabled_[option] || option == option_)
        return;
    option_ = option;
    switch (option) {
    case 0: targetKind_ = int16_t(kindIndex_ + 9); break;
    case 1: targetKind_ = int16_t(kindIndex_ + 13); break;
    case 2: targetKind_ = int16_t(kindIndex_ + 1); break;
    case 3: targetKind_ = int16_t(kindIndex_ + 5); break;
    case 4: targetKind_ = 33; break;
    case 5: targetKind_ = 37; break;
    }
    editionEnabled_ = option < 4;
}

void ConvChoices::ChooseEdition(int index)
{
    if (!editionEnabled_)
        return;
    kindIndex_ = (index >= 0 && index < 4) ? index : 0;
    if (option_ >= 0 && option_ <= 3)
        targetKind_ = int16_t(kindIndex_ + kBaseKind[option_]);
}

bool ConvChoices::CardFrameVisible() const
{
    const int model = modelOfKind(sourceKind_);
    return (model == 2 && (option_ == 3 || option_ == 5)) || (model == 4 && option_ == 5);
}

QString ConvChoices::sourcePart() const
{
    const int model = modelOfKind(sourceKind_);
    if (model < 0 || !HasSource())
        return {};
    if (model == 4)
        return ModelName(4);
    return ModelName(model) + u'_' + EditionName(sourceKind_ - kBaseKind[model]);
}

QString ConvChoices::targetPart() const
{
    if (option_ < 0 || !HasSource())
        return {};
    if (in(sourceKind_, 30, 33))
        return ModelName(5);
    if (option_ == 4)
        return QStringLiteral("Zentra500M PREMIUM");
    if (option_ == 5)
        return QStringLiteral("Zentra500L PREMIUM");
    return ModelName(option_) + u'_' + EditionName(kindIndex_);
}

QString ConvChoices::Caption() const
{
    return QStringLiteral(" From [%1] To [%2]").arg(sourcePart(), targetPart());
}

ConvResult ConvChoices::Start(const QString &targetName, db::Database *layout, const QString &logPath,
                              const std::function<bool()> &confirmReplace,
                              const std::function<void(int, int)> &progress)
{
    ConvRun run;
    if (!HasSource()) {
        ConvResult r;
        r.messageId = kTextNoSource;
        return r;
    }
    run.ConvSourcePath = work_;
    run.SourceFile = accepted_;
    run.SourceFolder = QFileInfo(accepted_).absolutePath();
    run.ConvSourceKind = sourceKind_;
    run.ConvTargetKind = targetKind_;
    run.ConvCountry = country_;
    run.ConvCountryName = countryName_;
    run.ConvPassCode = passCode_;
    run.ConvCardMoves = moves_;
    run.SheetInfoDb = layout;
    run.LogPath = logPath;
    run.SourceTimeLimitMs = sourceTimeLimitMs;
    run.progress = progress;
    if (!QFileInfo::exists(accepted_)) {
        ConvResult r;
        r.messageId = kTextSourceGone;
        return r;
    }
    return RunConversion(run, targetName, confirmReplace);
}

} // namespace dravin::convert
