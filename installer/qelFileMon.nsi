; Installer of the product: both programs, the stand-in file filter and its batch files in
; C:\OrviFileMon, the filter service qelFileMon and the watchdog service qelFileMonSvc, and an
; event source of each name in the Application log.
;   qelFileMon-setup.exe [/S]             install or upgrade (silently with /S)
;   uninstall.exe [/S] [/REMOVERULES] [/REMOVEDATA]
;                                         remove; the rule lists stay unless /REMOVERULES is given,
;                                         the baseline and the quarantine unless /REMOVEDATA is
; Exit codes of the installer:
;   0 done; 2 the filter service could not be registered; 3 the watchdog service could not be
;   installed; 4 a running service did not stop, so nothing was replaced; 5 another install folder
;   than C:\OrviFileMon was asked for; 6 the install folder could not be locked down; 8 a service
;   that ran before the upgrade could not be started again.
; Exit codes of the uninstaller: 0 done; 7 a service did not stop within 30 s; 9 a service stopped
;   but was still registered after 30 s of removal attempts. Each step, and what stayed and where,
;   is written to C:\OrviFileMon\uninstall.log.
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

; How long the uninstaller waits for a service to stop, then to be gone: tries every half second.
!define SERVICE_TRIES 60
!define UNINSTALL_LOG "uninstall.log"

Var FilterBefore      ; the filter service's state before the upgrade, 0 when it was not installed
Var WatchdogBefore    ; the same for the watchdog
Var Failed
Var Log               ; the uninstaller's log, open for writing
Var WatchdogStuck     ; 1 when the uninstaller could not stop the watchdog
Var FilterStuck       ; the same for the filter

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

; A line in the uninstaller's log (code page 936) and in its details.
!macro LogLine TEXT
  DetailPrint "${TEXT}"
  ${If} $Log != ""
    FileWrite $Log "${TEXT}$\r$\n"
  ${EndIf}
!macroend

; Stops a service within SERVICE_TRIES half seconds: a stop is asked again while the service runs or
; starts (one that is start pending cannot take it yet), and awaited while it is stopping.
; $R0 is then its last state (0 gone, 1 stopped), $R6 the Windows error of the last refused request.
!macro StopWithin NAME
  StrCpy $R5 0
  StrCpy $R6 0
  ${Do}
    !insertmacro QueryState "${NAME}"
    ${IfThen} $R0 <= 1 ${|} ${Break} ${|}
    ${If} $R0 <> 3
      System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
      System::Call 'advapi32::OpenServiceW(p R1, w "${NAME}", i 0x24) p.R2 ?e'
      Pop $R7
      ${If} $R2 P<> 0
        System::Call '*(i, i, i, i, i, i, i) p.R3'
        System::Call 'advapi32::ControlService(p R2, i 1, p R3) i.R4 ?e'
        Pop $R7
        ${IfThen} $R4 = 0 ${|} StrCpy $R6 $R7 ${|}
        System::Free $R3
        System::Call 'advapi32::CloseServiceHandle(p R2)'
      ${Else}
        StrCpy $R6 $R7
      ${EndIf}
      System::Call 'advapi32::CloseServiceHandle(p R1)'
    ${EndIf}
    IntOp $R5 $R5 + 1
    ${IfThen} $R5 > ${SERVICE_TRIES} ${|} ${Break} ${|}
    Sleep 500
  ${Loop}
!macroend

; Removes a service within TRIES half seconds: asked to stop again when something started it
; meanwhile, deleted again while it is still registered (a service marked for deletion goes once
; it has stopped and the last handle to it is closed). $R0 is then 0 when it is gone, else its
; state; $R6 the Windows error of the last refused request.
!macro RemoveWithin NAME TRIES
  StrCpy $R8 0
  StrCpy $R6 0
  ${Do}
    !insertmacro QueryState "${NAME}"
    ${IfThen} $R0 = 0 ${|} ${Break} ${|}
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1'
    System::Call 'advapi32::OpenServiceW(p R1, w "${NAME}", i 0x10020) p.R2 ?e'
    Pop $R7
    ${If} $R2 P<> 0
      ${If} $R0 = 2
      ${OrIf} $R0 = 4
        System::Call '*(i, i, i, i, i, i, i) p.R3'
        System::Call 'advapi32::ControlService(p R2, i 1, p R3) i.R4'
        System::Free $R3
      ${EndIf}
      System::Call 'advapi32::DeleteService(p R2) i.R4 ?e'
      Pop $R7
      ${IfThen} $R4 = 0 ${|} StrCpy $R6 $R7 ${|}
      System::Call 'advapi32::CloseServiceHandle(p R2)'
    ${ElseIf} $R7 <> 1060
      StrCpy $R6 $R7
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p R1)'
    !insertmacro QueryState "${NAME}"
    ${IfThen} $R0 = 0 ${|} ${Break} ${|}
    IntOp $R8 $R8 + 1
    ${IfThen} $R8 >= ${TRIES} ${|} ${Break} ${|}
    Sleep 500
  ${Loop}
!macroend

; $R9 := the state $R0 in words, for the log.
!macro StateInWords
  ${Select} $R0
    ${Case} 0
      StrCpy $R9 "未注册"
    ${Case} 1
      StrCpy $R9 "已停止"
    ${Case} 2
      StrCpy $R9 "正在启动"
    ${Case} 3
      StrCpy $R9 "正在停止"
    ${Case} 4
      StrCpy $R9 "正在运行"
    ${CaseElse}
      StrCpy $R9 "暂停或继续中"
  ${EndSelect}
!macroend

; Stops one service; on failure says which and why, sets the exit code and STUCK to 1.
!macro StopService NAME STUCK
  StrCpy ${STUCK} 0
  !insertmacro StopWithin "${NAME}"
  ${If} $R0 > 1
    !insertmacro StateInWords
    !insertmacro LogLine "服务 ${NAME} 未能在 30 秒内停止：状态 $R0（$R9），最后被拒绝的请求的 Windows 错误 $R6（0 为没有）"
    StrCpy $Failed 7
    StrCpy ${STUCK} 1
  ${Else}
    !insertmacro LogLine "服务 ${NAME} 已停止（或未安装）"
  ${EndIf}
!macroend

; Removes one service; one that did not stop is tried once, as it cannot go while it runs.
!macro RemoveService NAME STUCK
  ${If} ${STUCK} = 1
    !insertmacro RemoveWithin "${NAME}" 1
  ${Else}
    !insertmacro RemoveWithin "${NAME}" ${SERVICE_TRIES}
  ${EndIf}
  ${If} $R0 <> 0
    !insertmacro StateInWords
    !insertmacro LogLine "服务 ${NAME} 未能删除，仍然注册：状态 $R0（$R9），最后被拒绝的请求的 Windows 错误 $R6（0 为没有）"
    ${IfThen} $Failed = 0 ${|} StrCpy $Failed 9 ${|}
  ${Else}
    !insertmacro LogLine "服务 ${NAME} 已删除"
  ${EndIf}
!macroend

!macro DeleteLogged FILE
  ClearErrors
  Delete "${FILE}"
  ${If} ${Errors}
    !insertmacro LogLine "未能删除 ${FILE}（可能仍在运行）"
  ${EndIf}
!macroend

Section "Uninstall"
  StrCpy $Failed 0
  ClearErrors
  FileOpen $Log "$INSTDIR\${UNINSTALL_LOG}" w
  ${IfThen} ${Errors} ${|} StrCpy $Log "" ${|}
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  !insertmacro LogLine "卸载开始：$2-$1-$0 $4:$5:$6，参数：$CMDLINE"

  ; The watchdog first: it would start the filter again.
  !insertmacro StopService "${WATCHDOG_SERVICE}" $WatchdogStuck
  !insertmacro StopService "${FILTER_SERVICE}" $FilterStuck

  nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /uninstall'
  Pop $0
  !insertmacro RemoveService "${WATCHDOG_SERVICE}" $WatchdogStuck
  !insertmacro RemoveService "${FILTER_SERVICE}" $FilterStuck

  !insertmacro DeleteLogged "$INSTDIR\qelFileMonConfig.exe"
  !insertmacro DeleteLogged "$INSTDIR\qelFileMonSvc.exe"
  !insertmacro DeleteLogged "$INSTDIR\qelFileMon.exe"
  !insertmacro DeleteLogged "$INSTDIR\qelFileMonRules.exe"
  !insertmacro DeleteLogged "$INSTDIR\load.bat"
  !insertmacro DeleteLogged "$INSTDIR\unload.bat"
  !insertmacro DeleteLogged "$INSTDIR\ShowStatus.bat"
  Delete "$INSTDIR\__qelFileMonSvc.log"
  RMDir /r "$INSTDIR\Log"

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVERULES" $R1
  ${IfNot} ${Errors}
    RMDir /r "$INSTDIR\Config"
    Delete "$INSTDIR\qelFileMon.ini"
    !insertmacro LogLine "规则列表和 qelFileMon.ini 已删除"
  ${Else}
    !insertmacro LogLine "规则列表保留在 $INSTDIR\Config，设置保留在 $INSTDIR\qelFileMon.ini"
  ${EndIf}
  ; The quarantine holds the web shells the guard took away: evidence, kept unless asked.
  ClearErrors
  ${GetOptions} $R0 "/REMOVEDATA" $R1
  ${IfNot} ${Errors}
    RMDir /r "$INSTDIR\Baseline"
    RMDir /r "$INSTDIR\Quarantine"
    !insertmacro LogLine "基线 $INSTDIR\Baseline 和隔离区 $INSTDIR\Quarantine 已删除"
  ${Else}
    ${If} ${FileExists} "$INSTDIR\Baseline\*.*"
      !insertmacro LogLine "基线保留在 $INSTDIR\Baseline"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\Quarantine\*.*"
      !insertmacro LogLine "隔离区保留在 $INSTDIR\Quarantine（被隔离的文件可能是网页木马，仅管理员可读）；用 /REMOVEDATA 一并删除"
    ${EndIf}
  ${EndIf}

  DeleteRegKey HKLM "${EVENTLOG_KEY}\${FILTER_SERVICE}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}\${WATCHDOG_SERVICE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  ${If} $Failed = 0
    !insertmacro LogLine "卸载完成。本日志：$INSTDIR\${UNINSTALL_LOG}"
  ${Else}
    !insertmacro LogLine "卸载未完成（退出码 $Failed）。本日志：$INSTDIR\${UNINSTALL_LOG}"
  ${EndIf}
  ${If} $Log != ""
    FileClose $Log
  ${EndIf}
  RMDir "$INSTDIR"
  SetErrorLevel $Failed
SectionEnd
