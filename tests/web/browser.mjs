// Debian's Chromium under playwright-core, and the local server, for the
// browser tests and the web benchmark.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function fail(message) {
  throw new Error(message);
}

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  fail('chromium is not installed (Debian package chromium)');
}

export const kChromiumFlags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export async function launchChromium() {
  const args = [...kChromiumFlags];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // playwright gives every launch a fresh user-data-dir of its own.
  return chromium.launch({ executablePath: findChromium(), args, headless: true });
}

// Servers end with this process, however it ends.
const children = new Set();
process.on('exit', () => {
  for (const c of children) c.kill();
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => process.exit(1));
}

// A local server for the site; resolves to its address once it listens.
export function serve(folder, isolated) {
  const args = [path.join(root, 'web', 'serve.py'), folder, '--port', '0'];
  if (!isolated) args.push('--no-isolation');
  return listen(args);
}

// The plainest static host: Python's own file server, no headers of ours.
export function serveStatic(folder, port = 0) {
  return listen(['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1',
                 '--directory', folder], 'ignore');
}

function listen(args, stderr = 'inherit') {
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', stderr] });
  children.add(child);
  child.on('exit', () => children.delete(child));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/[^\s)]+/.exec(out);
      if (m) {
        resolve({
          url: m[0],
          port: Number(new URL(m[0]).port),
          // Resolves once it has ended, so its port is free again.
          stop: () => new Promise((done) => {
            if (child.exitCode !== null || child.signalCode !== null) return done();
            child.on('exit', () => done());
            child.kill();
          }),
        });
      }
    });
    child.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
}

