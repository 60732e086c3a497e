// Each of a user's first uses of a site file, in a process that has done
// nothing before it: the open check of the file (File > Open), the text
// dump of every program of the dump list, the open of every sheet in turn,
// and the encoding of every table of a whole-site upload.  The first use
// of a table or a layout in a process reads what later uses find kept, so
// a benchmark that ran its work once untimed first would miss it: here
// each measurement is a process of its own (this program started again
// with DRAVIN_FIRST_USE naming the use and DRAVIN_FIRST_USE_SITE the site's
// folder), which does the use twice and prints both times.
//
// The site is a fully populated kind-38 site (1000 ports of ten device
// kinds, 100 of each), made once by the benchmark before its processes.
// Each reports first_ms_min/_med/_max (the first use) and
// second_ms_min/_med/_max (the same use again in the same process); the
// sheets report the total of every sheet's first open, and
// worst_sheet_ms_* the slowest sheet's first open.
#include "core/programlist.h"
#include "core/state.h"
#include "dump/dumpfile.h"
#include "files/siteguard.h"
#include "link/bulktransfer.h"
#include "sheetwindow/sheetdoc.h"
#include "transfer/encodetable.h"
#include "transfer/storetable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <benchmark/benchmark.h>

#include "benchsite.h"
#include "benchstats.h"
#include "dump/populated.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dravin;

namespace {

const char *const kUseVar = "DRAVIN_FIRST_USE";
const char *const kSiteVar = "DRAVIN_FIRST_USE_SITE";

// ---- The process of one measurement -------------------------------------

// The times of the uses, by name, in milliseconds.
using Times = std::map<std::string, double>;

double MsOf(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void OpenTheFile(const QString &path)
{
    app::State &st = app::state();
    st.ProgramDb.reset();
    st.ProgramDb = files::OpenSiteFile(path);
    if (!st.ProgramDb)
        throw std::runtime_error("the site file was refused");
}

double OpenCheck(const QString &path)
{
    app::state().ProgramDb.reset();
    QElapsedTimer t;
    t.start();
    OpenTheFile(path);
    return MsOf(t);
}

double Dump(const QDir &folder)
{
    QVector<app::MmcListEntry> list;
    app::MakeMmcList(app::ListDump, list);
    QElapsedTimer t;
    t.start();
    bool ok = dump::OpenPrintFile(folder.filePath(QStringLiteral("Database.txt")));
    for (const app::MmcListEntry &e : list)
        ok = ok && dump::WriteForEachMMC(e.mmc_no, e.text);
    ok = ok && dump::ClosePrintFile();
    const double ms = MsOf(t);
    if (!ok || !dump::CutBlocks().isEmpty())
        throw std::runtime_error("the dump failed");
    return ms;
}

// Every sheet's open, each timed; their total is returned.
double OpenEverySheet(std::vector<double> &each)
{
    app::State &st = app::state();
    app::MakeMmcList(app::ListSheets, st.MmcList);
    QSet<int> seen;
    double total = 0;
    for (const app::MmcListEntry &e : std::as_const(st.MmcList)) {
        if (e.mmc_no <= 0 || seen.contains(e.mmc_no))
            continue;
        seen.insert(e.mmc_no);
        st.SelectedMmc = QString::number(e.index);
        QElapsedTimer t;
        t.start();
        {
            sheet::SheetDoc doc;
            doc.Form_Initialize();
        }
        each.push_back(MsOf(t));
        total += each.back();
    }
    return total;
}

double EncodeUpload()
{
    const QVector<link::LoadMessage> messages = link::BuildUploadList(link::LoadItemSelection(1).items());
    QElapsedTimer t;
    t.start();
    {
        transfer::MsgLayoutScope layouts;
        for (const link::LoadMessage &m : messages)
            if (const auto layout = transfer::FindMsgLayout(m.msgId)) {
                const auto encoded = transfer::EncodeTableForUpload(*layout);
                if (encoded && encoded->unreadable)
                    throw std::runtime_error("a table of the upload could not be read");
                benchmark::DoNotOptimize(encoded);
            }
    }
    return MsOf(t);
}

Times RunUse(const QString &use, const QDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("morvikplus.mdb"));
    Times out;
    if (use == QLatin1String("open")) {
        out["first"] = OpenCheck(path);
        out["second"] = OpenCheck(path);
        return out;
    }
    OpenTheFile(path);
    if (use == QLatin1String("dump")) {
        out["first"] = Dump(folder);
        out["second"] = Dump(folder);
    } else if (use == QLatin1String("sheets")) {
        std::vector<double> first, second;
        out["first"] = OpenEverySheet(first);
        out["second"] = OpenEverySheet(second);
        out["worst_sheet"] = bench::SpreadOf(first).max;
    } else if (use == QLatin1String("encode")) {
        out["first"] = EncodeUpload();
        out["second"] = EncodeUpload();
    } else {
        throw std::runtime_error("no such use: " + use.toStdString());
    }
    return out;
}

// The benchmark of the measuring process: one run of its use, the times
// printed one a line ("first_use <name> <ms>") for the benchmark that
// started it.
void BM_FirstUseProcess(benchmark::State &state)
{
    const QString use = qEnvironmentVariable(kUseVar);
    const QDir folder(qEnvironmentVariable(kSiteVar));
    bench::OpenSiteDatabases(folder);
    app::state().UserMode = app::SUPER;
    Times times;
    for (auto _ : state) {
        try {
            times = RunUse(use, folder);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
        }
    }
    for (const auto &[name, ms] : times)
        std::printf("first_use %s %.3f\n", name.c_str(), ms);
    std::fflush(stdout);
    bench::CloseSiteDatabases();
}

// ---- The benchmark that starts them -------------------------------------

// The populated site, made once for all the uses' benchmarks.
bench::BenchSite &TheSite()
{
    static bench::BenchSite *site = [] {
        auto *s = new bench::BenchSite;
        app::State &st = app::state();
        st.UserMode = app::SUPER;
        test::PopulateSite(*st.ProgramDb);
        // The ports' devices spread over the kinds the sheets list ports of,
        // so that every per-port sheet shows a share of the 1000 ports.
        const int kinds[] = {5, 19, 30, 58, 59, 65, 100, 101, 102, 103};
        for (int i = 0; i < 10; ++i)
            st.ProgramDb->execute(QStringLiteral("UPDATE [724] SET device = ? WHERE port_no % 10 = ?"), {kinds[i], i});
        st.ProgramDb.reset();
        return s;
    }();
    return *site;
}

// One measuring process of `use`: its times, empty when it failed.
Times MeasureInProcess(const QString &use, QString &failure)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kUseVar), use);
    env.insert(QString::fromLatin1(kSiteVar), TheSite().dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        failure = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        return {};
    }
    Times out;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 3 && words[0] == "first_use")
            out[words[1].toStdString()] = words[2].toDouble();
    }
    if (!out.count("first"))
        failure = QStringLiteral("the process printed no time");
    return out;
}

void BM_FirstUse(benchmark::State &state, const char *use)
{
    std::map<std::string, std::vector<double>> times;
    for (auto _ : state) {
        QString failure;
        const Times t = MeasureInProcess(QString::fromLatin1(use), failure);
        if (!failure.isEmpty()) {
            const std::string why = failure.toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(t.at("first") / 1e3);
        for (const auto &[name, ms] : t)
            times[name].push_back(ms);
    }
    for (const auto &[name, values] : times)
        bench::ReportSpread(state, name + "_ms", values);
}

// The measuring process runs its own benchmark alone; any other run has the
// benchmarks that start them.
const bool kRegistered = [] {
    if (qEnvironmentVariableIsSet(kUseVar)) {
        benchmark::RegisterBenchmark("BM_FirstUseProcess", BM_FirstUseProcess)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        return true;
    }
    for (const char *use : {"open", "dump", "sheets", "encode"})
        benchmark::RegisterBenchmark((std::string("BM_FirstUse/") + use).c_str(), BM_FirstUse, use)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench::Iters(5));
    return true;
}();

} // namespace
