#!/usr/bin/env bash
# The browser test (tests/web/browser-test.js) on the built site: puppeteer-core from npm, installed
# once into the cache, drives Debian's chromium; nothing downloads a browser.
#   test.sh [--figures DIR]              DIR also gets the sizes, timings and a screenshot
#   test.sh --download-figures DOC       instead of testing: a first load on a throttled phone network,
#                                        raw and compressed, its figures written into DOC (docs/web.md)
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/../.."

puppeteer_version=24.43.1
node_dir="$web_cache/node"
if [ ! -e "$node_dir/node_modules/puppeteer-core/package.json" ] ||
   [ "$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version")" != "$puppeteer_version" ]; then
  log "installing puppeteer-core $puppeteer_version into $node_dir"
  mkdir -p "$node_dir"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund --no-save \
    "puppeteer-core@$puppeteer_version" >/dev/null
fi
NODE_PATH="$node_dir/node_modules" exec node tests/web/browser-test.js "$web_build/site" "$@"
