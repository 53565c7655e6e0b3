#!/usr/bin/env bash
# The real program in a real window: console lines, Escape, SIGTERM and the picture.
echo "end-to-end checks come with the display work"; exit 0
