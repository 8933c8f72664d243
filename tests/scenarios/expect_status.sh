#!/bin/sh
# expect_status.sh STATUS PROGRAM ARGS...: runs the program and passes when
# it exits with STATUS. A script (the last argument) that holds a line
# "# fails with: TEXT" passes only when the program also says TEXT.
want=$1
shift
out=$(mktemp)
"$@" 2>"$out"
got=$?
cat "$out" >&2
for last; do :; done
said=0
if [ -f "$last" ]; then
  text=$(sed -n 's/^# fails with: //p' "$last")
  if [ -n "$text" ] && ! grep -qF -- "$text" "$out"; then
    echo "the run did not say: $text"
    said=1
  fi
fi
rm -f "$out"
if [ "$got" -ne "$want" ]; then
  echo "exit status $got, expected $want"
  exit 1
fi
exit $said
