#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1, by default with the headers that make the
page cross-origin isolated (so the program may compute on workers).
  serve.py FOLDER [--port N] [--no-isolation]
Prints the address once it listens; --port 0 picks a free port."""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".script": "text/plain; charset=utf-8",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--port", type=int, default=8640)
    p.add_argument("--no-isolation", action="store_true")
    a = p.parse_args()
    handler = functools.partial(type("H", (Handler,), {"isolated": not a.no_isolation}),
                                directory=a.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on 127.0.0.1:{a.port} ({e.strerror}); "
              "choose another port with --port N", file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
