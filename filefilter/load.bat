@echo off
rem Restarts the file filter qelFileMon so that it reads the rule lists again.
net stop qelFileMon >nul 2>&1
net start qelFileMon >nul 2>&1
