#!/bin/sh
# Installs playwright-core for the browser check from the committed lock
# file, unless it is installed already. No browser is downloaded: the check
# drives the system's Chromium.
set -eu
cd "$(dirname "$0")"
[ -d node_modules/playwright-core ] && exit 0
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 exec npm ci --no-audit --no-fund
