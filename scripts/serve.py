#!/usr/bin/env python3
"""Serves a folder on the loopback only, and says where to open it."""
import errno
import functools
import http.server
import sys

folder, page, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as error:
    if error.errno != errno.EADDRINUSE:
        raise
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)  # any free port
with server:
    print(f"Open http://127.0.0.1:{server.server_address[1]}/{page} (Ctrl-C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
