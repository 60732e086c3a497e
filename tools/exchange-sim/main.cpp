// exchange-sim: the exchange's maintenance side on 127.0.0.1 for the LAN
// link, and its program-file service, until the process is killed.  Prints
// the bound ports:
//
//     listening 127.0.0.1 port 5000 take-over port 5200
//     file port 5003
//
// With --serial it also plays the serial maintenance port on a
// pseudo-terminal and prints its path on a further line, which the tool
// takes as its serial port (COMMSETUP\COMPORTNAME):
//
//     serial port /dev/pts/7
#include "exchange-sim/exchangesimulator.h"
#include "exchange-sim/faults.h"
#include "exchange-sim/frames.h"
#include "exchange-sim/programfileservice.h"
#include "exchange-sim/serialside.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <cstdio>

using dravin::sim::ExchangeSimulator;

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "exchange-sim: %s\n", qPrintable(text));
    return 2;
}

bool portOption(const QCommandLineParser &p, const QString &name, quint16 *out)
{
    bool ok = false;
    const uint v = p.value(name).toUInt(&ok);
    if (!ok || v > 65535)
        return false;
    *out = quint16(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("exchange-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Plays an exchange's maintenance side on 127.0.0.1."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port of the normal connection (0: any free one)."),
         QStringLiteral("n"), QString::number(ExchangeSimulator::kDefaultPort)},
        {QStringLiteral("file-port"), QStringLiteral("Port of the program-file service (0: any free one)."),
         QStringLiteral("n"), QString::number(dravin::sim::ProgramFileService::kDefaultPort)},
        {QStringLiteral("file-fault"),
         QStringLiteral("A fault of the program-file service, reply:kind[:value] (replies %1; kinds %2); may be "
                        "repeated.")
             .arg(dravin::sim::ProgramFileService::replyNames().join(QStringLiteral(", ")),
                  dravin::sim::ProgramFileService::faultKindNames().join(QStringLiteral(", "))),
         QStringLiteral("rule")},
        {QStringLiteral("takeover-port"), QStringLiteral("Port of the take-over connection (0: any free one)."),
         QStringLiteral("n"), QString::number(ExchangeSimulator::kDefaultTakeoverPort)},
        {QStringLiteral("model"), QStringLiteral("Model code of the log-in reply (0-255)."), QStringLiteral("code"),
         QString::number(ExchangeSimulator::kDefaultModelCode)},
        {QStringLiteral("sysinfo"),
         QStringLiteral("System information record of the log-in reply, in hex (byte 0 becomes the model code)."),
         QStringLiteral("hex")},
        {QStringLiteral("fixture"), QStringLiteral("Program store to load."), QStringLiteral("path")},
        {QStringLiteral("transcript"), QStringLiteral("Transcript file to write."), QStringLiteral("path")},
        {QStringLiteral("fault"),
         QStringLiteral("A fault rule, kind[:msg=id,frame=n,times=n,value=n] (kinds %1); may be repeated.")
             .arg(dravin::sim::faultKindNames().join(QStringLiteral(", "))),
         QStringLiteral("rule")},
        {QStringLiteral("fault-script"), QStringLiteral("A file of fault rules, one a line."), QStringLiteral("path")},
        {QStringLiteral("other-pc"), QStringLiteral("Pretend that a PC at this IPv4 address is logged in."),
         QStringLiteral("address")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the random chunks and garbage bytes."), QStringLiteral("n")},
        {QStringLiteral("serial"), QStringLiteral("Also play the serial port on a pseudo-terminal.")},
        {QStringLiteral("modem"), QStringLiteral("Put a modem in front of the serial port (with --serial).")},
        {QStringLiteral("older"), QStringLiteral("Speak the older protocol variant on the serial port.")},
        {QStringLiteral("serial-other-pc"),
         QStringLiteral("On the serial port, once: the notice that another PC holds the exchange in place of reply "
                        "frame n (the log-in reply is frame 1; or of the answer to upload frame n), byte 2 as given in hex "
                        "(default F0)."),
         QStringLiteral("n[:byte2]")},
    });
    p.process(app);

    ExchangeSimulator sim;
    quint16 port = 0;
    quint16 takeoverPort = 0;
    if (!portOption(p, QStringLiteral("port"), &port))
        return fail(QStringLiteral("bad --port"));
    if (!portOption(p, QStringLiteral("takeover-port"), &takeoverPort))
        return fail(QStringLiteral("bad --takeover-port"));

    bool ok = false;
    const uint model = p.value(QStringLiteral("model")).toUInt(&ok);
    if (!ok || model > 255)
        return fail(QStringLiteral("bad --model"));

    QString error;
    if (p.isSet(QStringLiteral("fixture")) && !sim.loadFixture(p.value(QStringLiteral("fixture")), &error))
        return fail(error);
    sim.setModelCode(quint8(model));
    if (p.isSet(QStringLiteral("sysinfo"))) {
        QByteArray record;
        if (!dravin::sim::parseHexBytes(p.value(QStringLiteral("sysinfo")), &record) || record.isEmpty()
            || record.size() > dravin::sim::kMaxData)
            return fail(QStringLiteral("bad --sysinfo"));
        sim.setSystemRecord(record);
    }

    QList<dravin::sim::Fault> faults;
    if (p.isSet(QStringLiteral("fault-script"))) {
        QFile file(p.value(QStringLiteral("fault-script")));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
        const auto script = dravin::sim::parseFaultScript(QString::fromUtf8(file.readAll()), &error);
        if (!script)
            return fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
        faults += *script;
    }
    for (const QString &text : p.values(QStringLiteral("fault"))) {
        const auto f = dravin::sim::parseFault(text, &error);
        if (!f)
            return fail(QStringLiteral("--fault %1: %2").arg(text, error));
        faults.append(*f);
    }
    sim.setFaults(faults);

    if (p.isSet(QStringLiteral("other-pc"))) {
        QHostAddress address;
        if (!address.setAddress(p.value(QStringLiteral("other-pc")))
            || address.protocol() != QAbstractSocket::IPv4Protocol)
            return fail(QStringLiteral("bad --other-pc"));
        sim.setOtherPc(address);
    }
    if (p.isSet(QStringLiteral("seed"))) {
        const uint seed = p.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("bad --seed"));
        sim.setRandomSeed(seed);
    }
    if (p.isSet(QStringLiteral("transcript")) && !sim.setTranscriptPath(p.value(QStringLiteral("transcript"))))
        return fail(QStringLiteral("cannot write %1").arg(p.value(QStringLiteral("transcript"))));

    quint16 filePort = 0;
    if (!portOption(p, QStringLiteral("file-port"), &filePort))
        return fail(QStringLiteral("bad --file-port"));

    QList<dravin::sim::ProgramFileService::Fault> fileFaults;
    for (const QString &text : p.values(QStringLiteral("file-fault"))) {
        const auto f = dravin::sim::ProgramFileService::parseFault(text);
        if (!f)
            return fail(QStringLiteral("--file-fault %1: not a fault").arg(text));
        fileFaults.append(*f);
    }

    const auto ports = sim.start(port, takeoverPort);
    if (!ports)
        return fail(sim.errorString());
    std::printf("listening 127.0.0.1 port %u take-over port %u\n", unsigned(ports->listen), unsigned(ports->takeover));
    // The program-file service: a port asked for must be bound; the default
    // one is left out (with a note) when another process holds it.
    dravin::sim::ProgramFileService files;
    for (const auto &f : fileFaults)
        files.addFault(f);
    const auto boundFilePort = files.start(filePort);
    if (boundFilePort)
        std::printf("file port %u\n", unsigned(*boundFilePort));
    else if (p.isSet(QStringLiteral("file-port")))
        return fail(QStringLiteral("cannot listen on file port %1").arg(filePort));
    else
        std::fprintf(stderr, "exchange-sim: file port %u is taken; no program-file service\n", unsigned(filePort));
    dravin::sim::SerialExchange serial(sim);
    serial.setProgramFileService(&files);
    if (p.isSet(QStringLiteral("serial"))) {
        if (!serial.open(&error))
            return fail(error);
        serial.setModem(p.isSet(QStringLiteral("modem")));
        if (p.isSet(QStringLiteral("older")))
            serial.setVariant(dravin::sim::SerialExchange::Variant::Older);
        if (p.isSet(QStringLiteral("serial-other-pc"))) {
            const QStringList parts = p.value(QStringLiteral("serial-other-pc")).split(u':');
            const int frame = parts.value(0).toInt(&ok);
            bool byteOk = true;
            const uint byte2 = parts.size() > 1 ? parts.value(1).toUInt(&byteOk, 16) : 0xF0;
            if (!ok || frame < 1 || !byteOk || byte2 > 255 || parts.size() > 2)
                return fail(QStringLiteral("bad --serial-other-pc"));
            serial.setOtherPcNotice(frame, quint8(byte2));
        }
        std::printf("serial port %s\n", qPrintable(serial.portPath()));
    }
    std::fflush(stdout);
    return app.exec();
}
