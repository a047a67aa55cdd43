#!/bin/sh
# Zunda DJ, self-updatable install: starts the version the link "atual" names.
# An update installs beside it and moves the link; this launcher never changes.
aqui=$(dirname "$(readlink -f "$0")")
exec "$aqui/atual/bin/zunda-dj" "$@"
