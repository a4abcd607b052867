@ECHO OFF
REM RUN-EXAMPLE.CMD - runs WENDROP.EXE on a scratch copy of the example board beside this file
REM and shows the bulletin it wrote through WENDROP-VIEW.EXE, as a caller sees it. The copy is
REM %TEMP%\WENDROP-EXAMPLE, made afresh each time; a failed run leaves WENDROP.ERR there.
SETLOCAL
SET PROGRAMS=%~dp0..
SET WORK=%TEMP%\WENDROP-EXAMPLE
IF EXIST "%WORK%\" IF NOT EXIST "%WORK%\WENDROP-EXAMPLE.TXT" (
  ECHO %WORK% holds files this script did not make; it stays as it is.
  EXIT /B 2
)
IF EXIST "%WORK%\" RMDIR /S /Q "%WORK%"
MKDIR "%WORK%"
ECHO The example board's scratch copy, made by RUN-EXAMPLE.CMD.>"%WORK%\WENDROP-EXAMPLE.TXT"
XCOPY "%~dp0C" "%WORK%\C\" /E /I /Q /Y >NUL
CD /D "%WORK%"
REM The example's setup file, WENDROP.CFG beside this file, with the host directory named from
REM the copy: a name without a drive letter is relative to the current directory. A board's
REM own setup file names its directory with its drive letter, such as Ostrel=C:\OSTREL.
>WENDROP.CFG ECHO Ostrel=C\Ostrel
>>WENDROP.CFG ECHO BbsId=The Lighthouse BBS
>>WENDROP.CFG ECHO Text=Callers.bbs
>>WENDROP.CFG ECHO Sysop=Rosa Marsh
>>WENDROP.CFG ECHO Local=yes
>>WENDROP.CFG ECHO Exclude=test user
"%PROGRAMS%\WENDROP.EXE" WENDROP.CFG
SET STATUS=%ERRORLEVEL%
IF EXIST C\OSTREL\DISPLAY\CALLERS.BBS (
  ECHO.
  ECHO The bulletin %WORK%\C\OSTREL\DISPLAY\CALLERS.BBS, as a caller sees it:
  ECHO.
  "%PROGRAMS%\WENDROP-VIEW.EXE" C\OSTREL\DISPLAY\CALLERS.BBS
)
IF EXIST WENDROP.ERR (
  ECHO.
  ECHO The error log %WORK%\WENDROP.ERR:
  TYPE WENDROP.ERR
)
EXIT /B %STATUS%
