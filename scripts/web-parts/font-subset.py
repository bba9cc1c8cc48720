#!/usr/bin/python3
"""The browser build's copy of a font, cut to the characters the game can show.

    font-subset.py FONT OUT FOLDER...

A font only has to draw the texts shipped with the game: every character found in the files under
the FOLDERs (the assets, the catalogues, the code's own strings), with printable ASCII, Latin-1 and
the common punctuation on top for texts put together at run time.
Outlines, hinting and kerning (the legacy 'kern' table SDL_ttf reads) are kept as they are, so the
characters kept draw exactly as from the whole font. Needs fontTools (Debian's python3-fonttools).
"""
import logging
import os
import sys

from fontTools import subset

# Always kept: printable ASCII, Latin-1, dashes, quotes and the ellipsis, the euro sign.
BASE = set(range(0x20, 0x7f)) | set(range(0xa0, 0x100)) | set(range(0x2010, 0x2028)) | {0x20ac}


# Files with no text in them: their bytes would read as stray characters.
BINARY = {'.wav', '.ogg', '.mp3', '.flac', '.ttf', '.otf', '.woff', '.woff2', '.png', '.jpg', '.jpeg',
          '.webp'}


def characters_in(folders):
    found = set()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if os.path.splitext(name)[1].lower() in BINARY:
                    continue
                with open(os.path.join(root, name), 'rb') as f:
                    # a compiled catalogue is binary around UTF-8 texts: what decodes is kept
                    text = f.read().decode('utf-8', errors='ignore')
                found.update(ord(c) for c in text if ord(c) >= 0x20)
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit('usage: font-subset.py FONT OUT FOLDER...')
    font_path, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    for folder in folders:
        if not os.path.isdir(folder):
            sys.exit(f'font-subset.py: {folder} is not a folder')
    # tables fontTools cannot cut (a tool's timestamp) are dropped: not worth a line on every build
    logging.getLogger('fontTools').setLevel(logging.ERROR)
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.name_legacy = True
    options.legacy_kern = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    try:
        font = subset.load_font(font_path, options)
    except Exception as error:
        sys.exit(f'font-subset.py: cannot read the font {font_path}: {error}')
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(BASE | characters_in(folders)))
    subsetter.subset(font)
    tmp = out + '.tmp'
    subset.save_font(font, tmp, options)
    os.replace(tmp, out)


if __name__ == '__main__':
    main()
