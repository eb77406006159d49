@echo off
rem Rotates a scratch copy of the demo's files (demo\files beside this
rem script) with taviko.exe and cmd.exe's COPY, so that the files here never
rem change. Runs taviko twice, then says which variant each live file holds.
rem
rem   run-demo.cmd
setlocal enableextensions
set "here=%~dp0"
if not exist "%here%taviko.exe" (
  echo run-demo: %here%taviko.exe not found 1>&2
  exit /b 1
)
set "scratch=%TEMP%\taviko-demo-%RANDOM%%RANDOM%"
mkdir "%scratch%"
if not exist "%scratch%\" exit /b 1
xcopy /q /e /i /y "%here%demo\files" "%scratch%" >nul
if errorlevel 1 goto failed
pushd "%scratch%"
"%here%taviko.exe"
"%here%taviko.exe"
echo.
echo == after two runs the live files hold:
for %%L in (welcome.ans welcome.txt welcome.msg welcome.nfo) do call :pick %%L
popd
rd /s /q "%scratch%"
exit /b 0

:failed
rd /s /q "%scratch%" 2>nul
echo run-demo: the demo files could not be copied to %scratch% 1>&2
exit /b 1

rem :pick LIVE names the variant whose bytes the live file holds.
:pick
set "found=no variant"
for %%V in (%~n1?%~x1) do (
  if /i not "%%V"=="%~1" call :same "%%V" "%~1"
)
echo   %~1 holds %found%
exit /b 0

rem :same VARIANT LIVE sets found when the two files hold the same bytes.
:same
fc /b %1 %2 >nul 2>&1
if not errorlevel 1 set "found=%~1"
exit /b 0
