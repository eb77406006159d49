# A login-script snippet: a new welcome screen at every login of the
# account that keeps the screens. Put it in /etc/profile.d/taviko.sh (read
# by login shells of sh, dash and bash), or at the end of that account's
# ~/.profile.
#
# Assumes: the Debian package (taviko and taviko-command in /usr/bin); the
# directory /srv/bbs/screens holding TAVIKO.CFG, the live files and their
# numbered variants, owned by one account (for example "bbs") and writable
# by it alone (mode 755: a directory that others may write lets them plant
# files that the run then deletes or copies); welcome.txt one of the live
# files.
#
# The rotation runs only in a login shell of the account that owns the
# directory, never in root's or another user's: their rights would reach
# whatever the directory's owner put there. Every login shell shows the
# current welcome.txt.
#
# The status table is not shown (standard output goes to /dev/null); a step
# that fails says so in one line on the terminal.
if [ "$(id -u)" != 0 ] && [ -O /srv/bbs/screens ] && [ -r /srv/bbs/screens/TAVIKO.CFG ]; then
  (cd /srv/bbs/screens && /usr/bin/taviko TAVIKO.CFG >/dev/null)
fi
cat /srv/bbs/screens/welcome.txt 2>/dev/null
