@echo off
rem Restarts the file filter qelFileMon so that it reads the rule lists again. System programs are
rem started by their full path: a net.exe in the current folder must never run instead.
"%SystemRoot%\System32\net.exe" stop qelFileMon >nul 2>&1
"%SystemRoot%\System32\net.exe" start qelFileMon >nul 2>&1
