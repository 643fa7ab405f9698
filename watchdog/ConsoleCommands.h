// The four console operations of qelFileMonSvc; they report only through console messages.
#pragma once

void CmdInstall();
void CmdUninstall();
void CmdStart();
void CmdStop();
