// The serial seam filled by the main link: program-file messages travel in
// the serial link's own frames, behind its ENQ/ACK handshake, on the port
// the link has open.  The transport is looked up at every call, so the port
// follows the link kind in force (direct cable or modem line); on any other
// link nothing is sent or read.
#pragma once

#include "fileupload/filechannel.h"

namespace dravin::fileupload {

class LinkSerialFramePort : public SerialFramePort {
public:
    bool TxMsgToSystem(const QByteArray &message) override;
    bool RxMsgFromSystem(QByteArray &message, int frameLength) override;
    bool lineUp() const override;
};

// Installs a LinkSerialFramePort as the serial port for program files.
// Called once at start-up, beside the link's own hooks.
void InstallLinkSerialFramePort();

} // namespace dravin::fileupload
