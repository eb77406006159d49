@ECHO OFF
REM A logon-script snippet for Windows: a new welcome screen for every
REM logon. Add it to the user's logon script (Group Policy or the
REM account's profile).
REM
REM Assumes: the Windows package unpacked into C:\Taviko; the folder
REM C:\BBS\SCREENS holding TAVIKO.CFG, the live files and their numbered
REM variants, writable by the user. cmd.exe carries out the copies (taviko
REM finds it through COMSPEC). The status table is not shown (NUL); the
REM new WELCOME.TXT is.
PUSHD C:\BBS\SCREENS
C:\Taviko\taviko.exe TAVIKO.CFG >NUL
TYPE WELCOME.TXT
POPD
