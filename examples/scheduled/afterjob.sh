#!/bin/sh
# The host's after-call event on a Linux host: the host runs it each time a caller has logged
# off, so the next caller finds this call on the bulletin. Its exit status is wendrop's:
# 0 when the bulletin was written, 1 for an incomplete setup, 2 for a fault (see WENDROP.ERR).
# /usr/bin is where the package installs wendrop; `cmake --install` puts it in /usr/local/bin.

# The board's tree is /srv/ostrel/c/ostrel/..., the drive C: of its setup file's OSTREL=C:\Ostrel.
WENDROP_DRIVE_C=/srv/ostrel/c
export WENDROP_DRIVE_C
# WENDROP.ERR, the error log, is written in the current directory; the final screen goes to
# wendrop.log, which wendrop.logrotate keeps from growing for ever.
cd /srv/ostrel || exit 1
/usr/bin/wendrop /srv/ostrel/wendrop.cfg >>wendrop.log 2>&1
