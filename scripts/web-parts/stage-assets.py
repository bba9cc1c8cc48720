#!/usr/bin/env python3
"""The assets as the browser build packs them: a copy of the assets folder with the JSON files'
whitespace between tokens taken out (a tenth of their compressed size; the text of every string
stays as it is), and without the recorded inputs, which are for the tests.

    stage-assets.py ASSETS OUT STAMP

OUT ends up holding exactly the copied files; STAMP is touched once it does. A JSON file with a
'/' outside its strings (a comment) is copied as it is.
"""
import os
import sys

from sitefiles import write_if_changed

SKIPPED = {'input'}
WHITESPACE = b' \t\r\n'


def compact(text):
    """text without the whitespace outside its strings, or None when it has a '/' there."""
    out = bytearray()
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == 0x22:  # a string, copied whole with its escapes
            j = i + 1
            while j < n and text[j] != 0x22:
                j += 2 if text[j] == 0x5c else 1
            out += text[i:j + 1]
            i = j + 1
            continue
        if c == 0x2f:
            return None
        if c not in WHITESPACE:
            out.append(c)
        i += 1
    return bytes(out)


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: stage-assets.py ASSETS OUT STAMP')
    src, out, stamp = sys.argv[1:]
    if not os.path.isdir(src):
        sys.exit(f'stage-assets.py: {src} is not a folder')
    kept = set()
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        if rel == '.':
            dirs[:] = [d for d in dirs if d not in SKIPPED]
        dirs.sort()
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in sorted(files):
            with open(os.path.join(root, name), 'rb') as f:
                data = f.read()
            if name.endswith('.json'):
                data = compact(data) or data
            target = os.path.normpath(os.path.join(out, rel, name))
            write_if_changed(target, data)
            kept.add(target)
    for root, dirs, files in os.walk(out, topdown=False):
        for name in files:
            path = os.path.normpath(os.path.join(root, name))
            if path not in kept:
                os.remove(path)
        if root != out and not os.listdir(root):
            os.rmdir(root)
    with open(stamp, 'w') as f:
        f.write('staged\n')


if __name__ == '__main__':
    main()
