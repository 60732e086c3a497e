#include "fileupload/linkframeport.h"

#include "link/linkstate.h"
#include "link/seriallink.h"

namespace dravin::fileupload {

namespace {

link::SerialLink *serialLinkInForce()
{
    return dynamic_cast<link::SerialLink *>(&link::linkContext().transport());
}

} // namespace

bool LinkSerialFramePort::TxMsgToSystem(const QByteArray &message)
{
    link::SerialLink *serial = serialLinkInForce();
    return serial && serial->TxBytesToSystem(message);
}

bool LinkSerialFramePort::RxMsgFromSystem(QByteArray &message, int frameLength)
{
    link::SerialLink *serial = serialLinkInForce();
    return serial && serial->RxMsgFromSystem(message, frameLength);
}

bool LinkSerialFramePort::lineUp() const
{
    const link::SerialLink *serial = serialLinkInForce();
    return serial && serial->IsConnected();
}

void InstallLinkSerialFramePort()
{
    static LinkSerialFramePort port;
    setSerialFramePort(&port);
}

} // namespace dravin::fileupload
