@echo off
rem Shows the state of the file filter and the lists it loaded, then closes by itself. System
rem programs are started by their full path, never found by search.
title qelFileMon
"%SystemRoot%\System32\sc.exe" query qelFileMon
echo.
if exist C:\OrviFileMon\Log\qelFileMon-status.txt type C:\OrviFileMon\Log\qelFileMon-status.txt
rem About six seconds to read it: ping waits one second between its echoes.
"%SystemRoot%\System32\ping.exe" -n 7 127.0.0.1 >nul
