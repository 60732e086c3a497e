// Choosing and uploading a program file of 64 KiB, 100 MB, 1 GiB and the
// largest a start message announces (4 GiB - 1) on the LAN,
// on line, without a pause between blocks, to the program-file service of
// the simulator in this process (which counts the bytes and keeps none):
// each next to the plain read of the same file a piece at a time, the floor
// of any use of its bytes.  The files are sparse (their zeros take no room
// on disk), so what is measured is the tool's own work, not the disk; the
// file is read once before, untimed, so that the floor and the tool read it
// from the same cache.
//
// Each reports, for the floor, the choice (Open) and the upload (Upload to
// the exchange's report of the file written): its time (ms) and how far the
// process's peak resident memory rose above what it held before (MiB,
// peak_MiB).  The peak is reset before each step (/proc/self/clear_refs).
// The memory of a choice or an upload does not grow with the file: the
// peaks of the largest file stay within a few MiB of those of the smallest.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/programfileservice.h"
#include "fileupload/filemessages.h"
#include "fileupload/uploadsession.h"
#include "link/clock.h"
#include "link/linkstate.h"
#include "platform/dialogs/scripted.h"
#include "support/procstatus.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchstats.h"

#include <stdexcept>

using namespace dravin;

namespace {

struct Measure {
    double ms = 0;
    double peakMiB = 0;
};

// The time of `work` and the rise of the peak resident memory over it.
template <class Work>
Measure MeasureOf(Work &&work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");   // resets the peak to what is resident now
    clear.close();
    const long before = test::ProcessStatusKiB("VmRSS");
    Measure m;
    m.ms = bench::NsOf(std::forward<Work>(work)) / 1e6;
    m.peakMiB = double(test::ProcessStatusKiB("VmHWM") - before) / 1024.0;
    return m;
}

void BM_ProgramFileUpload(benchmark::State &state)
{
    const qint64 size = state.range(0);
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    app::RunOkStep(app::SUPER);
    link::ScopedLinkContext context(std::make_unique<link::SystemClock>());
    st->LinkKind = 2;
    st->IpAddress = QStringLiteral("127.0.0.1");
    sim::ProgramFileService files;
    files.setKeepData(false);
    const auto port = files.start(0);
    if (!port)
        throw std::runtime_error("no port for the program-file service");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KVX_BENCH.PGM"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the program file");
        f.write(QByteArray("Zentra xxx-KVX").leftJustified(fileupload::kProgramHeaderSize, 'h'));
        f.resize(size);
    }

    const auto readWhole = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray piece(1 << 20, Qt::Uninitialized);
        qint64 total = 0;
        for (qint64 got; (got = f.read(piece.data(), piece.size())) > 0;)
            total += got;
        benchmark::DoNotOptimize(total);
    };
    // Read once untimed, so that the floor reads the file from the same
    // cache the tool then reads it from, not a first, cold read.
    readWhole();
    Measure floor, choose, upload;
    for (auto _ : state) {
        floor = MeasureOf(readWhole);
        fileupload::FileUploadSession session(true, true);
        session.filePort = *port;
        session.times.onLinePauseMs = 0;
        if (!session.RequestFileUploadConnect())
            throw std::runtime_error("no list from the program-file service");
        session.DispFileListIntoGrid();
        bool taken = false;
        choose = MeasureOf([&] { taken = session.OpenFile(path); });
        if (!taken)
            throw std::runtime_error("the program file was not taken");
        dialogs->messages.clear();
        upload = MeasureOf([&] { session.Upload(); });
        if (files.uploadCount() != size || dialogs->messages.isEmpty()
            || dialogs->messages.first().text != app::GetLangText(2159))
            throw std::runtime_error("the upload did not end written");
    }
    state.counters["floor_ms"] = floor.ms;
    state.counters["floor_peak_MiB"] = floor.peakMiB;
    state.counters["open_ms"] = choose.ms;
    state.counters["open_peak_MiB"] = choose.peakMiB;
    state.counters["upload_ms"] = upload.ms;
    state.counters["upload_peak_MiB"] = upload.peakMiB;
    files.stop();
    app::CloseSharedDatabases();
}
// The sizes: in a run of each benchmark once, the two smallest (the
// largest take minutes whatever the iterations).
void UploadSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(64 * 1024)->Arg(100 * 1000 * 1000);
    if (!bench::RunOnce())
        b->Arg(qint64(1) << 30)->Arg(fileupload::kLargestProgramFile);
}
BENCHMARK(BM_ProgramFileUpload)
    ->Apply(UploadSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Iters(1));

} // namespace
