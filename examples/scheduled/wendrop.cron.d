# A cron job for wendrop: copy this file to /etc/cron.d/wendrop, without the ".d" (cron skips
# files whose names hold a dot), owned by root and writable by root alone. Its sixth field is
# the account the job runs as: the board's own, which owns the board's files (bbs here).
# Keep the line that suits the board and leave the other commented out.
#
# /usr/bin is where the package installs wendrop; `cmake --install` puts it in /usr/local/bin.
# The cd puts WENDROP.ERR beside the setup file; the final screen goes to wendrop.log, which
# wendrop.logrotate keeps from growing for ever.

# The board's tree is /srv/ostrel/c/ostrel/..., the drive C: of its setup file's OSTREL=C:\Ostrel.
WENDROP_DRIVE_C=/srv/ostrel/c

# Every 10 minutes, so the bulletin is never more than 10 minutes behind the log.
*/10 * * * * bbs cd /srv/ostrel && /usr/bin/wendrop /srv/ostrel/wendrop.cfg >>wendrop.log 2>&1

# Or at the end of the day, 23:55, while the callers log still holds the whole day.
#55 23 * * * bbs cd /srv/ostrel && /usr/bin/wendrop /srv/ostrel/wendrop.cfg >>wendrop.log 2>&1
