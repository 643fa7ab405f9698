@echo off
rem Shows the state of the file filter and the lists it loaded, then closes by itself.
title qelFileMon
sc query qelFileMon
echo.
if exist C:\OrviFileMon\Log\qelFileMon-status.txt type C:\OrviFileMon\Log\qelFileMon-status.txt
rem About six seconds to read it: ping waits one second between its echoes.
ping -n 7 127.0.0.1 >nul
