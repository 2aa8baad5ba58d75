// A static host that serves the site as any plain file server does (no
// isolation headers: the site's service worker adds them) and, under
// stall/, scripts whose server misbehaves:
//   stall/hang.script      never answers, not even its headers
//   stall/trickle.script   its headers, then a byte every 50 ms, without end
//   stall/endless.script   no length, then comment lines as fast as they go
//   stall/claims.script    claims 10 GiB, then sends a line now and then
// Resolves to { url, stop() }.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.script': 'text/plain',
};

export function serveStalling(folder) {
  const open = new Set();
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const every = (ms, f) => {
      const timer = setInterval(f, ms);
      response.on('close', () => clearInterval(timer));
    };
    if (name === '/stall/hang.script') return;  // the socket stays open, silent
    if (name === '/stall/trickle.script') {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      response.write('#');
      every(50, () => response.write(' '));
      return;
    }
    if (name === '/stall/endless.script') {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      const lines = Buffer.from('# an endless script\n'.repeat(1 << 15));
      const more = () => { while (response.write(lines)); };
      response.on('drain', more);
      more();
      return;
    }
    if (name === '/stall/claims.script') {
      response.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': String(10 * 2 ** 30) });
      every(50, () => response.write('# more\n'));
      return;
    }
    const file = path.join(folder, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    let folderAsked = false;
    try {
      folderAsked = statSync(file).isDirectory();
    } catch {
      // Not there: a 404 below.
    }
    return serveFile(folderAsked ? path.join(file, 'index.html') : file);
    function serveFile(f) {
      try {
        const size = statSync(f).size;
        response.writeHead(200, { 'Content-Type': kTypes[path.extname(f)] || 'application/octet-stream',
                                  'Content-Length': String(size), 'Cache-Control': 'no-cache' });
        createReadStream(f).pipe(response);
      } catch {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
      }
    }
  });
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => open.delete(socket));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        stop: () => new Promise((done) => {
          for (const s of open) s.destroy();
          server.close(() => done());
        }),
      });
    });
  });
}
