@echo off
rem Converts the MQO models dropped on this file, each mirrored object whole and without
rem the hidden objects, into SURF files beside them; then waits for a key, so that the
rem results can be read. Keep it beside mqo2srf.exe.
setlocal
if "%~1"=="" (
  echo Drop MQO models on this file to convert them with --freeze-mirror --skip-hidden.
  pause
  exit /b 1
)
"%~dp0mqo2srf.exe" --freeze-mirror --skip-hidden -- %*
set status=%errorlevel%
pause
exit /b %status%
