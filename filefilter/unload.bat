@echo off
rem Stops the file filter qelFileMon (net.exe by its full path, never found by search), and records
rem that the administrator stopped protection to deploy: the next start after this clean stop takes
rem the site as it then stands as the baseline. Nothing else ever moves the baseline at a start.
"%SystemRoot%\System32\net.exe" stop qelFileMon >nul 2>&1
if exist "%~dp0Baseline\" echo unload.bat %USERNAME%>"%~dp0Baseline\deploy.txt"
