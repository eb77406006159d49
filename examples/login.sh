# A login-script snippet: a new welcome screen for every login. Put it in
# /etc/profile.d/taviko.sh (read by login shells of sh, dash and bash), or
# at the end of a user's ~/.profile.
#
# Assumes: the Debian package (taviko and taviko-command in /usr/bin); the
# directory /srv/bbs/screens holding TAVIKO.CFG, the live files and their
# numbered variants, writable by everyone who logs in (for example group
# "bbs", mode 2775, the files group-writable); welcome.txt one of the live
# files.
#
# The status table is not shown (standard output goes to /dev/null); a step
# that fails says so in one line on the terminal. The new welcome.txt is
# shown instead.
if [ -r /srv/bbs/screens/TAVIKO.CFG ]; then
  (cd /srv/bbs/screens && /usr/bin/taviko TAVIKO.CFG >/dev/null)
  cat /srv/bbs/screens/welcome.txt 2>/dev/null
fi
