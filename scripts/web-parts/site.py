#!/usr/bin/env python3
"""Finishes a built site folder: stamps it with its build and writes pre-compressed copies.

    site.py SITE_DIR [RELEASE]

RELEASE is the game's version (default: the one in the checkout's CMakeLists.txt); it leads the
build's name, so the offline cache of each release is named for it (quillmere-0.1.0-<hash>).
- index.html gets the build's version on the addresses of the page's script and the game's code,
  and the version and sizes of the files the page downloads (its loading bar counts against them):
  a page asks only for files of its own build, past any cache that still holds older ones;
- service-worker.js gets the build's name and every file's SHA-256, so a new build is a new worker
  that caches the new files as one set (and checks them) before it replaces the old set;
- every file that shrinks gets a .gz beside it (by Debian's `zopfli` when installed, a few per cent
  smaller than gzip -9 and read by every gzip reader; gzip -9 otherwise) and, when Debian's `brotli`
  is installed, a .br, for a server to hand out when the request accepts them
  (scripts/web-parts/serve.py does).
Running it again on the same files gives the same output.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

from sitefiles import write_if_changed

# What the page needs, in the order the worker caches it; './' is index.html under its folder's name.
FILES = ['index.html', 'page.js', 'quillmere.js', 'quillmere.wasm', 'quillmere.data',
         'manifest.webmanifest', 'icon.svg']
# What the page downloads itself and shows on its loading bar (the game's code is small, and the
# browser fetches it beside them).
DOWNLOADS = ['quillmere.wasm', 'quillmere.data']
COMPRESSED = FILES + ['service-worker.js']

PAGE_URLS = re.compile(r'((?:src|href)="(?:page|quillmere)\.js)(?:\?v=[0-9a-f]*)?(")')
PAGE_LINE = re.compile(r'^(\s*<script id="quillmere-build" type="application/json">).*(</script>)$', re.M)
WORKER_LINE = re.compile(r'^const build = .*;$', re.M)


def read(site, name):
    with open(os.path.join(site, name), 'rb') as f:
        return f.read()


def stamp(site, name, stamps):
    text = read(site, name).decode('utf-8')
    for pattern, replacement, expected in stamps:
        text, count = pattern.subn(replacement, text)
        if count != expected:
            sys.exit(f'site.py: {os.path.join(site, name)}: expected {expected} places to stamp for '
                     f'{pattern.pattern}, found {count}')
    write_if_changed(os.path.join(site, name), text.encode('utf-8'))


def compress(site, name, brotli, zopfli):
    path = os.path.join(site, name)
    data = read(site, name)
    if zopfli:
        # five iterations: most of zopfli's gain, in a few seconds for the wasm
        packed = subprocess.run([zopfli, '--i5', '-c', path], check=True, capture_output=True).stdout
    else:
        packed = gzip.compress(data, compresslevel=9, mtime=0)
    outputs = {'.gz': packed}
    if brotli:
        outputs['.br'] = subprocess.run([brotli, '-c', '-q', '11', path], check=True, capture_output=True).stdout
    for suffix, packed in outputs.items():
        if len(packed) < len(data):
            write_if_changed(path + suffix, packed)
            # never older than its original, which a server takes for a leftover of another build
            if os.stat(path + suffix).st_mtime_ns < os.stat(path).st_mtime_ns:
                os.utime(path + suffix)
        elif os.path.exists(path + suffix):
            os.remove(path + suffix)
    if not brotli and os.path.exists(path + '.br'):
        os.remove(path + '.br')  # a stale one would be served for a newer original


def project_version():
    cmakelists = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'CMakeLists.txt')
    with open(cmakelists, encoding='utf-8') as f:
        found = re.search(r'^project\(Quillmere VERSION ([0-9][0-9A-Za-z.+-]*)', f.read(), re.M)
    if not found:
        sys.exit(f'site.py: {cmakelists}: no "project(Quillmere VERSION x.y.z" line')
    return found.group(1)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: site.py SITE_DIR [RELEASE]')
    site = sys.argv[1]
    release = sys.argv[2] if len(sys.argv) == 3 else project_version()
    if not re.fullmatch(r'[0-9][0-9A-Za-z.+-]*', release):
        sys.exit(f'site.py: {release!r} is not a version')
    for name in FILES + ['service-worker.js']:
        if not os.path.isfile(os.path.join(site, name)):
            sys.exit(f'site.py: {os.path.join(site, name)} is missing')

    def digest_of(names):
        digests = {name: hashlib.sha256(read(site, name)).hexdigest() for name in names}
        return digests, hashlib.sha256(json.dumps(digests, sort_keys=True).encode()).hexdigest()[:16]

    # the version names what the page loads; the build adds the page itself
    _, version = digest_of([name for name in FILES if name != 'index.html'])
    sizes = {name: len(read(site, name)) for name in DOWNLOADS}
    page_data = json.dumps({'version': version, 'sizes': sizes})
    stamp(site, 'index.html', [(PAGE_URLS, lambda m: m.group(1) + '?v=' + version + m.group(2), 2),
                               (PAGE_LINE, lambda m: m.group(1) + page_data + m.group(2), 1)])
    digests, files_digest = digest_of(FILES)
    build = release + '-' + files_digest
    worker = {'name': build, 'version': version, 'files': digests}
    stamp(site, 'service-worker.js', [(WORKER_LINE, lambda m: 'const build = ' + json.dumps(worker) + ';', 1)])

    brotli = shutil.which('brotli')
    zopfli = shutil.which('zopfli')
    for name in COMPRESSED:
        compress(site, name, brotli, zopfli)
    print(f'site.py: build {build} in {site}' + ('' if brotli else ' (no brotli: .gz only)')
          + ('' if zopfli else ' (no zopfli: gzip -9)'))


if __name__ == '__main__':
    main()
