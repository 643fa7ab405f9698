; Installer of the product: both programs, the stand-in file filter and its batch files in
; C:\OrviFileMon, the filter service qelFileMon and the watchdog service qelFileMonSvc.
;   qelFileMon-setup.exe [/S]             install (silently with /S)
;   uninstall.exe [/S] [/REMOVERULES]     remove; the rule lists stay unless /REMOVERULES is given
; Exit code of the installer: 0, or 2 when the filter service could not be registered, 3 when
; the watchdog service could not be installed.
; Built by CMake, which defines PROGRAM_DIR (the three programs and batch files) and OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Orvi网站文件防篡改助手"
!define FILTER_SERVICE "qelFileMon"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qelFileMon"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The programs find each other and their files only under this fixed folder.
InstallDir "C:\OrviFileMon"
ShowInstDetails show
ShowUninstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Stops the stand-in filter if it runs and deletes its service; nothing happens if it is absent.
!macro RemoveFilterService
  nsExec::ExecToLog 'net stop ${FILTER_SERVICE}'
  Pop $0
  nsExec::ExecToLog 'sc delete ${FILTER_SERVICE}'
  Pop $0
!macroend

Section "Install"
  SetOutPath "$INSTDIR"
  ; A reinstall: the running programs must let go of their files first.
  ${If} ${FileExists} "$INSTDIR\qelFileMonSvc.exe"
    nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /uninstall'
    Pop $0
  ${EndIf}
  !insertmacro RemoveFilterService

  File "${PROGRAM_DIR}\qelFileMonConfig.exe"
  File "${PROGRAM_DIR}\qelFileMonSvc.exe"
  File "${PROGRAM_DIR}\qelFileMon.exe"
  File "${PROGRAM_DIR}\load.bat"
  File "${PROGRAM_DIR}\unload.bat"
  File "${PROGRAM_DIR}\ShowStatus.bat"
  CreateDirectory "$INSTDIR\Config"
  CreateDirectory "$INSTDIR\Log"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The filter service, demand start: load.bat and the watchdog start it. The image path is
  ; quoted so that a path with spaces can never start another program.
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
      SetErrorLevel 2
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p r1)'
  ${Else}
    DetailPrint "无法打开服务控制管理器"
    SetErrorLevel 2
  ${EndIf}

  ; The watchdog installs and starts itself; its exit code is always 0, so look for the service.
  nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /install'
  Pop $0
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
  System::Call 'advapi32::OpenServiceW(p r1, w "qelFileMonSvc", i 4) p.r2'
  ${If} $2 P<> 0
    System::Call 'advapi32::CloseServiceHandle(p r2)'
  ${Else}
    DetailPrint "服务 qelFileMonSvc 未能安装"
    SetErrorLevel 3
  ${EndIf}
  System::Call 'advapi32::CloseServiceHandle(p r1)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  nsExec::ExecToLog '"$INSTDIR\qelFileMonSvc.exe" /uninstall'
  Pop $0
  !insertmacro RemoveFilterService

  Delete "$INSTDIR\qelFileMonConfig.exe"
  Delete "$INSTDIR\qelFileMonSvc.exe"
  Delete "$INSTDIR\qelFileMon.exe"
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

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
