// Puts the link into the tool: the main window's Link menu, log-out, link
// release and lock-out timers (app::MainHooks), the pass-code window's
// on-line steps (files::PassCodeOnLineHooks) and the file services the
// on-line steps call (link::OnLineServices).  Called once at start-up.
//
// It is defined here, in the caller's translation unit, because it joins
// the link to the library above it (files) that the link library
// itself does not depend on.
#pragma once

#include "core/hooks.h"
#include "files/newfile.h"
#include "files/passcodeform.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/request.h"
#include "link/tracedump.h"

namespace dravin::link {

inline void InstallLinkHooks()
{
    OnLineServices &services = onLineServices();
    services.createDbFromTemplate = [](const QString &path) { return files::CreateDbFromTemplate(path); };
    services.checkSystemId = [] { return files::CheckSystemId(); };
    services.showPassCodeWindow = [] {
        if (files::fileWindowHooks().showPassCodeWindow)
            files::fileWindowHooks().showPassCodeWindow(nullptr);
    };
    services.setDbVersion = [] { files::SetDbVersion(); };
    services.versionUpDatabase = [](int16_t version) { return files::BringUpOpenFile(version); };
    services.systemFamilyMatch = [](int exchangeKind, int fileKind) {
        return files::SystemFamilyMatch(exchangeKind, fileKind);
    };
    services.selectDbFile = [](int16_t item) { files::SelectDbFile(item); };

    InstallDumpTableCoding();

    app::MainHooks &main = app::mainHooks();
    main.LinkCommand = [](int index) { LinkMenuCommand(index); };
    main.DisconnectFromSystem = [] { DisconnectFromSystem(); };
    main.CloseLink = [] { CloseLink(); };
    main.EnableLockOutTimer = [](bool enabled) { EnableLockOutTimer(enabled); };

    files::PassCodeOnLineHooks &passCode = files::passCodeOnLineHooks();
    passCode.loadExchangeFacts = [](files::PassCodeForm &form) { LoadExchangeFacts(form); };
    passCode.exchangeAccepted = [](files::PassCodeForm &form) { return ExchangePassCodeAccepted(form); };
    passCode.transferAccepted = [](files::PassCodeForm &form) { TransferPassCodeAccepted(form); };
    passCode.cancelled = [](files::PassCodeForm &form) { PassCodeCancelled(form); };
    passCode.disconnect = [] { DisconnectFromSystem(); };
}

} // namespace dravin::link
