; Installer of the product: both programs, the stand-in file filter and its batch files in
; C:\OrviFileMon, the filter service qelFileMon and the watchdog service qelFileMonSvc, and an
; event source of each name in the Application log.
;   qelFileMon-setup.exe [/S]             install or upgrade (silently with /S)
;   uninstall.exe [/S] [/REMOVERULES]     remove; the rule lists stay unless /REMOVERULES is given
; Exit codes of the installer:
;   0 done; 2 the filter service could not be registered; 3 the watchdog service could not be
;   installed; 4 a running service did not stop, so nothing was replaced; 5 another install folder
;   than C:\OrviFileMon was asked for; 6 the install folder could not be locked down; 8 a service
;   that ran before the upgrade could not be started again.
; Exit codes of the uninstaller: 0 done; 7 a service could not be stopped or removed.
; Built by CMake, which defines PROGRAM_DIR (the three programs and batch files), OUTFILE and
; FACTS (ProductFacts.nsh, made from product/ProductFacts.h).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${FACTS}"

!define PRODUCT "Orvi网站文件防篡改助手"
!define FILTER_SERVICE "${PRODUCT_FILTER_SERVICE}"
!define WATCHDOG_SERVICE "${PRODUCT_WATCHDOG_SERVICE}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qelFileMon"
; Each service reports to the Application log under its own name and is the message file of that
; source: the message table is linked into the program.
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application"
; Restarted a minute after each failure; the count starts again after a day.
!define RECOVERY 'reset= 86400 actions= restart/60000/restart/60000/restart/60000'

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The programs find each other and their files only under this fixed folder.
InstallDir "${PRODUCT_INSTALL_ROOT}"
ShowInstDetails show
ShowUninstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var FilterBefore      ; the filter service's state before the upgrade, 0 when it was not installed
Var WatchdogBefore    ; the same for the watchdog
Var Failed

; $R0 := the service's state (1 stopped, 4 running, 2/3 pending), or 0 when it is not installed.
!macro QueryState NAME
  StrCpy $R0 0
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
  ${If} $R1 P<> 0
    System::Call 'advapi32::OpenServiceW(p R1, w "${NAME}", i 4) p.R2'
    ${If} $R2 P<> 0
      System::Call '*(i, i, i, i, i, i, i) p.R3'
      System::Call 'advapi32::QueryServiceStatus(p R2, p R3) i.R4'
      ${If} $R4 <> 0
        System::Call '*$R3(i, i.R0)'
      ${EndIf}
      System::Free $R3
      System::Call 'advapi32::CloseServiceHandle(p R2)'
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p R1)'
  ${EndIf}
!macroend

; Waits up to 30 s for the service to reach STATE (or to be gone, for 1); $R0 is the last state.
!macro WaitForState NAME STATE
  StrCpy $R5 0
  ${Do}
    !insertmacro QueryState "${NAME}"
    ${If} $R0 = ${STATE}
    ${OrIf} "$R0${STATE}" == "01"
      ${Break}
    ${EndIf}
    IntOp $R5 $R5 + 1
    ${IfThen} $R5 > 60 ${|} ${Break} ${|}
    Sleep 500
  ${Loop}
!macroend

; Asks a service that runs to stop and waits until it has; $R0 is then 1 or 0 when it did.
!macro StopAndWait NAME
  !insertmacro QueryState "${NAME}"
  ${If} $R0 > 1
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
    System::Call 'advapi32::OpenServiceW(p R1, w "${NAME}", i 0x24) p.R2'
    System::Call '*(i, i, i, i, i, i, i) p.R3'
    System::Call 'advapi32::ControlService(p R2, i 1, p R3) i.R4'
    System::Free $R3
    System::Call 'advapi32::CloseServiceHandle(p R2)'
    System::Call 'advapi32::CloseServiceHandle(p R1)'
    !insertmacro WaitForState "${NAME}" 1
  ${EndIf}
!macroend

; Starts a stopped service and waits until it runs; $R0 is then 4 when it does.
!macro StartAndWait NAME
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
  System::Call 'advapi32::OpenServiceW(p R1, w "${NAME}", i 0x14) p.R2'
  System::Call 'advapi32::StartServiceW(p R2, i 0, p 0) i.R4'
  System::Call 'advapi32::CloseServiceHandle(p R2)'
  System::Call 'advapi32::CloseServiceHandle(p R1)'
  !insertmacro WaitForState "${NAME}" 4
!macroend

Function .onInit
  ; /D= cannot move the product: its programs and batch files name this folder.
  ${If} "$INSTDIR" != "${PRODUCT_INSTALL_ROOT}"
    MessageBox MB_OK|MB_ICONSTOP "本产品只能安装在 ${PRODUCT_INSTALL_ROOT}，不能安装到“$INSTDIR”。" /SD IDOK
    SetErrorLevel 5
    Quit
  ${EndIf}
FunctionEnd

Section "Install"
  StrCpy $Failed 0
  SetOutPath "$INSTDIR"

  ; Who may change the programs that run as LocalSystem: SYSTEM and Administrators alone, nothing
  ; inherited from the drive. Set before anything is copied, so every file inherits it.
  StrCpy $R9 "${PRODUCT_FOLDER_SDDL}"
  StrCpy $R0 1
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w R9, i 1, *p .R1, p 0) i.R2'
  ${If} $R2 <> 0
    System::Call 'advapi32::GetSecurityDescriptorDacl(p R1, *i .R3, *p .R4, *i .R5) i.R2'
    ${If} $R2 <> 0
      System::Call 'advapi32::SetNamedSecurityInfoW(w "$INSTDIR", i 1, i 0x80000004, p 0, p 0, p R4, p 0) i.R0'
    ${EndIf}
    System::Call 'kernel32::LocalFree(p R1)'
  ${EndIf}
  ${If} $R0 <> 0
    MessageBox MB_OK|MB_ICONSTOP "无法设置 $INSTDIR 的访问权限（错误编号：$R0），安装中止。" /SD IDOK
    SetErrorLevel 6
    Quit
  ${EndIf}

  ; An upgrade: the running programs must let go of their files first. The watchdog goes first,
  ; so that it cannot start the filter again meanwhile.
  !insertmacro QueryState "${WATCHDOG_SERVICE}"
  StrCpy $WatchdogBefore $R0
  !insertmacro QueryState "${FILTER_SERVICE}"
  StrCpy $FilterBefore $R0
  !insertmacro StopAndWait "${WATCHDOG_SERVICE}"
  StrCpy $R6 $R0
  !insertmacro StopAndWait "${FILTER_SERVICE}"
  ${If} $R0 > 1
  ${OrIf} $R6 > 1
    MessageBox MB_OK|MB_ICONSTOP "正在运行的服务未能停止，程序文件未被替换，安装中止。请稍后重试。" /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}

  File "${PROGRAM_DIR}\qelFileMonConfig.exe"
  File "${PROGRAM_DIR}\qelFileMonSvc.exe"
  File "${PROGRAM_DIR}\qelFileMon.exe"
  File "${PROGRAM_DIR}\qelFileMonRules.exe"
  File "${PROGRAM_DIR}\load.bat"
  File "${PROGRAM_DIR}\unload.bat"
  File "${PROGRAM_DIR}\ShowStatus.bat"
  CreateDirectory "$INSTDIR\Config"
  CreateDirectory "$INSTDIR\Log"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Before the services start, so that their first events read as text. 7: error, warning and
  ; information events.
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}\${FILTER_SERVICE}" "EventMessageFile" "$INSTDIR\qelFileMon.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}\${FILTER_SERVICE}" "TypesSupported" 7
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}\${WATCHDOG_SERVICE}" "EventMessageFile" "$INSTDIR\qelFileMonSvc.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}\${WATCHDOG_SERVICE}" "TypesSupported" 7

  ; The filter service, demand start: load.bat and the watchdog start it. The image path is
  ; quoted so that a path with spaces can never start another program.
  ${If} $FilterBefore = 0
    StrCpy $4 '"$INSTDIR\qelFileMon.exe"'
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0xF003F) p.r1'
    ${If} $1 P<> 0
      System::Call 'advapi32::CreateServiceW(p r1, w "${FILTER_SERVICE}", w "${FILTER_SERVICE}", i 0xF01FF, i 0x10, i 3, i 1, w r4, p 0, p 0, p 0, p 0, p 0) p.r2 ?e'
      Pop $3
      ${If} $2 P<> 0
        DetailPrint "已注册服务 ${FILTER_SERVICE}"
        System::Call 'advapi32::CloseServiceHandle(p r2)'
      ${Else}
        DetailPrint "注册服务 ${FILTER_SERVICE} 失败，错误编号：$3"
        StrCpy $Failed 2
      ${EndIf}
      System::Call 'advapi32::CloseServiceHandle(p r1)'
    ${Else}
      DetailPrint "无法打开服务控制管理器"
      StrCpy $Failed 2
    ${EndIf}
  ${EndIf}

  ; The watchdog installs and starts itself; its exit code is always 0, so look for the service.
  ${If} $WatchdogBefore = 0
    nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /install'
    Pop $0
    !insertmacro QueryState "${WATCHDOG_SERVICE}"
    ${If} $R0 = 0
      DetailPrint "服务 ${WATCHDOG_SERVICE} 未能安装"
      StrCpy $Failed 3
    ${EndIf}
  ${EndIf}

  ; Both are started again a minute after a failure. The flag that counts a stop with an error
  ; as a failure too is missing from older systems: noted, not fatal.
  ${ForEach} $5 1 2 + 1
    ${If} $5 = 1
      StrCpy $6 "${FILTER_SERVICE}"
    ${Else}
      StrCpy $6 "${WATCHDOG_SERVICE}"
    ${EndIf}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" failure $6 ${RECOVERY}'
    Pop $0
    ${If} $0 <> 0
      DetailPrint "未能设置服务 $6 的失败恢复操作（$0）"
    ${EndIf}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" failureflag $6 1'
    Pop $0
  ${Next}

  ; After an upgrade each service runs exactly when it ran before: the filter first, so that the
  ; watchdog finds it running.
  ${If} $FilterBefore = 4
    !insertmacro StartAndWait "${FILTER_SERVICE}"
    ${IfThen} $R0 <> 4 ${|} StrCpy $Failed 8 ${|}
  ${EndIf}
  ${If} $WatchdogBefore = 4
    !insertmacro StartAndWait "${WATCHDOG_SERVICE}"
    ${IfThen} $R0 <> 4 ${|} StrCpy $Failed 8 ${|}
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SetErrorLevel $Failed
SectionEnd

Section "Uninstall"
  StrCpy $Failed 0
  !insertmacro StopAndWait "${WATCHDOG_SERVICE}"
  ${IfThen} $R0 > 1 ${|} StrCpy $Failed 7 ${|}
  !insertmacro StopAndWait "${FILTER_SERVICE}"
  ${IfThen} $R0 > 1 ${|} StrCpy $Failed 7 ${|}

  nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /uninstall'
  Pop $0
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
  System::Call 'advapi32::OpenServiceW(p R1, w "${FILTER_SERVICE}", i 0x10000) p.R2'
  ${If} $R2 P<> 0
    System::Call 'advapi32::DeleteService(p R2) i.R3'
    System::Call 'advapi32::CloseServiceHandle(p R2)'
  ${EndIf}
  System::Call 'advapi32::CloseServiceHandle(p R1)'
  ${ForEach} $5 1 2 + 1
    ${If} $5 = 1
      !insertmacro QueryState "${FILTER_SERVICE}"
    ${Else}
      !insertmacro QueryState "${WATCHDOG_SERVICE}"
    ${EndIf}
    ${If} $R0 <> 0
      DetailPrint "服务未能删除"
      StrCpy $Failed 7
    ${EndIf}
  ${Next}

  Delete "$INSTDIR\qelFileMonConfig.exe"
  Delete "$INSTDIR\qelFileMonSvc.exe"
  Delete "$INSTDIR\qelFileMon.exe"
  Delete "$INSTDIR\qelFileMonRules.exe"
  Delete "$INSTDIR\load.bat"
  Delete "$INSTDIR\unload.bat"
  Delete "$INSTDIR\ShowStatus.bat"
  Delete "$INSTDIR\__qelFileMonSvc.log"
  RMDir /r "$INSTDIR\Log"

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVERULES" $R1
  ${IfNot} ${Errors}
    RMDir /r "$INSTDIR\Config"
    Delete "$INSTDIR\qelFileMon.ini"
  ${Else}
    DetailPrint "规则列表保留在 $INSTDIR\Config"
  ${EndIf}

  DeleteRegKey HKLM "${EVENTLOG_KEY}\${FILTER_SERVICE}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}\${WATCHDOG_SERVICE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetErrorLevel $Failed
SectionEnd
