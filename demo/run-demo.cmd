@echo off
rem Rotates a scratch copy of the demo's files (demo\files beside this
rem script) with taviko.exe and cmd.exe's COPY, so that the files here never
rem change. Runs taviko twice, then says which variant each live file holds.
rem
rem   run-demo.cmd
rem
rem Under wine, start it with a UTF-8 LANG (LANG=C.UTF-8 wine cmd /c
rem run-demo.cmd): without one wine's console shows every box character of
rem the status table as "?".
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
reg query "HKCU\Software\Wine" >nul 2>&1
if not errorlevel 1 echo run-demo: under wine the box characters need a UTF-8 LANG, e.g. LANG=C.UTF-8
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

rem :same VARIANT LIVE sets found when the two files hold the same bytes:
rem the same size, and fc /b finds no difference. (wine's fc finds none in
rem any two files; the demo's variants of one extension all differ in size.)
:same
if not "%~z1"=="%~z2" exit /b 0
fc /b %1 %2 >nul 2>&1
if not errorlevel 1 set "found=%~1"
exit /b 0
