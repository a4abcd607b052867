@ECHO OFF
REM AFTERJOB.BAT - the host's after-call event: the host runs it each time a caller has
REM logged off, so the next caller finds this call on the bulletin.
REM WENDROP.ERR, the error log, is written in the current directory.
C:
CD \OSTREL
WENDROP C:\OSTREL\WENDROP.CFG
REM ERRORLEVEL 1: the setup is incomplete; 2: a fault, see WENDROP.ERR.
IF ERRORLEVEL 1 ECHO Wendrop did not write the bulletin: see C:\OSTREL\WENDROP.ERR
