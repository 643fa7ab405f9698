@echo off
rem Stops the file filter qelFileMon (net.exe by its full path, never found by search).
"%SystemRoot%\System32\net.exe" stop qelFileMon >nul 2>&1
