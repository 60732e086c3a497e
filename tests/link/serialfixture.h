// A tool on the direct serial cable (or, with modem(), on the modem line)
// against the exchange simulator's serial side on a pseudo-terminal: the
// tool's own QSerialPort opens the terminal's slave path.
#pragma once

#include "linkfixture.h"

#include "exchange-sim/serialside.h"
#include "link/seriallink.h"
#include "link/serialframe.h"
#include "platform/settings/settings.h"

namespace dravin::test {

class SerialFixture : public LinkFixture {
protected:
    std::unique_ptr<sim::SerialExchange> line;
    static constexpr int kQuietMs = 40;

    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Bytes through a pseudo-terminal pass a kernel worker on their way:
        // on a busy machine they may take longer than the LAN's loopback, so
        // the link's time moves on only after a longer quiet (shorter than
        // the progress window's animation step, which would never let it be
        // quiet).
        const auto lanPorts = (*context)->lanPorts;
        context.reset();
        auto manual = std::make_unique<link::ManualClock>(kQuietMs);
        clock = manual.get();
        context = std::make_unique<link::ScopedLinkContext>(std::move(manual));
        (*context)->lanPorts = lanPorts;
        line = std::make_unique<sim::SerialExchange>(sim);
        QString error;
        ASSERT_TRUE(line->open(&error)) << error.toStdString();
        settings::set(QStringLiteral("COMMSETUP"), QStringLiteral("COMPORTNAME"), line->portPath());
        st->LinkKind = 0;
        st->ComPort = 1;
        st->BaudRate = 19200;
    }
    void TearDown() override
    {
        serialLink().CloseLink();
        serialLink().CloseCommLog();
        line.reset();
        LinkFixture::TearDown();
    }

    // The modem line: the simulated modem answers, and the number is in the
    // phone book.
    void modem(const QString &number = QStringLiteral("0312345678"))
    {
        line->setModem(true);
        st->LinkKind = 1;
        st->RemoteTelNo = number;
        st->LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, 2)"),
                            {QStringLiteral("Head office"), number});
    }

    link::SerialLink &serialLink() { return dynamic_cast<link::SerialLink &>(link::linkContext().transport()); }

    // The messages the tool sent, by id, leaving out acknowledgements.
    QList<int> sentIds() const
    {
        QList<int> ids;
        for (const QByteArray &m : line->messages())
            if (sim::byteAt(m, 7) != 0xE1 && sim::byteAt(m, 7) != 0x01)
                ids << sim::messageId(m);
        return ids;
    }
};

} // namespace dravin::test
