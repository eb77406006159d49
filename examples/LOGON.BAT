@ECHO OFF
REM LOGON.BAT: new logon screens for every caller of a DOS BBS. TAVIKO
REM picks a numbered variant of each screen at random (WELCOME1.ANS,
REM WELCOME2.ANS, ...) and copies it over the name the BBS shows
REM (WELCOME.ANS), before the BBS shows it.
REM
REM Run it where a caller's session begins, before the BBS draws its first
REM screen: CALL it from the batch file that the front end (the mailer)
REM runs for a human caller, on the line before the one that starts the
REM BBS, or name it as the board's logon event. It asks nothing and waits
REM for no key.
REM
REM Assumes: TAVIKO.EXE on the PATH (FDINST puts it in %DOSDIR%\BIN; on
REM MS-DOS copy BIN\TAVIKO.EXE of the package to a directory of the PATH);
REM C:\BBS\SCREENS holding TAVIKO.CFG, the live screens and their numbered
REM variants (start from DOC\TAVIKO\TAVIKO.CFG of the package); COMSPEC
REM naming the COMMAND.COM that carries out the copies, as DOS sets it.
REM
REM Memory: TAVIKO.EXE needs a 386 with a math coprocessor, about 150 KB of
REM conventional memory to load in, and 272 KB above 1 MB (XMS from HIMEM,
REM the pages of EMM386 or JEMM386, a DPMI host's memory, or the extended
REM memory of the BIOS; it takes up to 720 KB when there is that much).
REM While COMMAND.COM carries out each copy it keeps only 12 KB of
REM conventional memory (28 KB under EMM386 or JEMM386, 44 KB under
REM CWSDPMI), and when it ends it has given all of its memory back to
REM COMMAND.COM: the BBS started after it has as much as before.
REM
REM ERRORLEVEL: 0 after every ordinary run, also when a screen could not be
REM replaced or TAVIKO.CFG could not be read (the log says why: the old
REM screen then stays, nothing is lost); 255 when TAVIKO could not run at
REM all (no 386 or coprocessor, too little memory, a memory manager without
REM VCPI or DPMI), with its reason on the console and nothing touched.
REM IF ERRORLEVEL 255 holds for 255 only.
REM
REM The status table goes to C:\BBS\TAVIKO.LOG, the last run's, so the
REM local screen is left as it is; leave the redirection out to see it.
REM The batch ends in C:\BBS, the directory the BBS is started from.

C:
CD \BBS\SCREENS
TAVIKO TAVIKO.CFG > C:\BBS\TAVIKO.LOG
IF ERRORLEVEL 255 ECHO TAVIKO did not run: the screens stay as they were.
CD \BBS
