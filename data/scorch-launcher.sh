#!/bin/sh
# Starts the installed Scorch with a folder of its own for scorch.ini, scorch.toc and
# scorch.m3u in the user's configuration folder; the language files come from the
# installation.
set -e
home="${XDG_CONFIG_HOME:-$HOME/.config}/scorch"
mkdir -p "$home"
[ -e "$home/Language" ] || ln -s "@SCORCH_DATA_DIR@/Language" "$home/Language"
SCORCH_HOME="$home" exec "@SCORCH_LIB_DIR@/scorch" "$@"
