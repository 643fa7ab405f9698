@echo off
rem Stops the file filter qelFileMon.
net stop qelFileMon >nul 2>&1
