#!/bin/sh
# expect_status.sh STATUS PROGRAM ARGS...: runs the program and passes when
# it exits with STATUS.
want=$1
shift
"$@"
got=$?
if [ "$got" -ne "$want" ]; then
  echo "exit status $got, expected $want"
  exit 1
fi
exit 0
