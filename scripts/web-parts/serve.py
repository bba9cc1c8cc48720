#!/usr/bin/env python3
"""Serves a built site on loopback the way a static host should: a file's pre-compressed copy
(name.br, name.gz, written by site.py) when the request accepts it, with Content-Encoding and
Vary: Accept-Encoding; the file itself otherwise. Prints the address once it is listening.

    serve.py SITE_DIR PORT [--raw|--gzip]     --raw never compresses, --gzip never sends brotli
                                              (for comparing)
QUILLMERE_SERVE_LOG=1 logs each request, with the tag it was asked to revalidate, to stderr.
"""
import email.utils
import http.server
import os
import sys

# What the browser build's files are; .wasm must be application/wasm for streaming compilation.
TYPES = {'.wasm': 'application/wasm', '.data': 'application/octet-stream', '.js': 'text/javascript',
         '.html': 'text/html; charset=utf-8', '.webmanifest': 'application/manifest+json',
         '.svg': 'image/svg+xml', '.json': 'application/json'}
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]  # the better one first


def accepted(header):
    """The codings an Accept-Encoding header allows (q above 0)."""
    allowed = set()
    for part in (header or '').split(','):
        fields = [f.strip() for f in part.split(';')]
        if not fields[0]:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.startswith('q='):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            allowed.add(fields[0].lower())
    return allowed


class Handler(http.server.SimpleHTTPRequestHandler):
    raw = False
    encodings = ENCODINGS

    def log_message(self, format, *args):
        # quiet unless asked: the page's console is where things are reported
        if os.environ.get('QUILLMERE_SERVE_LOG'):
            tag = self.headers.get('If-None-Match', '-') if self.headers else '-'
            sys.stderr.write(f'serve.py: {format % args} (If-None-Match {tag})\n')

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split('?', 1)[0].endswith('/'):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            self.send_error(404, 'File not found')
            return None
        kind = TYPES.get(os.path.splitext(path)[1]) or self.guess_type(path)
        served, coding = path, None
        if not self.raw:
            allowed = accepted(self.headers.get('Accept-Encoding'))
            for name, suffix in self.encodings:
                # a copy older than its original is left over from another build
                if name in allowed and os.path.isfile(path + suffix) and \
                        os.stat(path + suffix).st_mtime >= os.stat(path).st_mtime:
                    served, coding = path + suffix, name
                    break
        varies = any(os.path.isfile(path + suffix) for _, suffix in ENCODINGS)
        f = open(served, 'rb')
        try:
            st = os.fstat(f.fileno())
            modified = int(st.st_mtime)
            # a tag of the exact time and size: a rebuild within the same second still differs,
            # where Last-Modified (whole seconds) alone would be answered 304
            tag = f'"{st.st_mtime_ns:x}-{st.st_size:x}"'
            matches = self.headers.get('If-None-Match')
            since = self.headers.get('If-Modified-Since')
            fresh = False
            if matches is not None:
                fresh = tag in [t.strip() for t in matches.split(',')] or matches.strip() == '*'
            elif since:
                try:
                    fresh = email.utils.parsedate_to_datetime(since).timestamp() >= modified
                except (TypeError, ValueError, IndexError, OverflowError):
                    fresh = False
            if fresh:
                self.send_response(304)
                self.send_header('ETag', tag)
                if varies:
                    self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                f.close()
                return None
            self.send_response(200)
            self.send_header('Content-Type', kind)
            if coding:
                self.send_header('Content-Encoding', coding)
            if varies:
                self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', str(st.st_size))
            # the page and the worker's script keep their names from build to build: always ask
            self.send_header('Cache-Control', 'no-cache')
            self.send_header('Last-Modified', self.date_time_string(modified))
            self.send_header('ETag', tag)
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise


def main():
    args = [a for a in sys.argv[1:] if a not in ('--raw', '--gzip')]
    if len(args) != 2:
        sys.exit('usage: serve.py SITE_DIR PORT [--raw|--gzip]')
    site, port = os.path.abspath(args[0]), int(args[1])
    Handler.raw = '--raw' in sys.argv[1:]
    if '--gzip' in sys.argv[1:]:
        Handler.encodings = [e for e in ENCODINGS if e[0] == 'gzip']

    def handler(*a, **kw):
        return Handler(*a, directory=site, **kw)

    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        # bound and listening from here: a request now waits in the queue instead of being refused
        print(f'Open http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops the server)', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
