#!/usr/bin/env bash
# wine-prefix.sh start|stop WINE PREFIX
# start: makes the test prefix (once) and starts a wine server that stays up
# for the whole test run, so that each test pays no server start-up.
# stop: ends that server.
set -eu
action=$1 wine=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
case $action in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 </dev/null
    fi
    # Fails when a server for this prefix is up already, which serves as well.
    "$server" -p60 </dev/null >/dev/null 2>&1 || true
    # Starts the prefix's background services now, detached from the test's
    # output; a test's program would start them otherwise, and they would
    # hold its output open.
    "$wine" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null || true
    ;;
esac
