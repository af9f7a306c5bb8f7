// A static server for a build folder on the loopback, on a port the system picks. It notes what
// is asked for and counts the bytes it sends, and can be told to fail a file, so that a test
// can see a load fault.
import { createReadStream, promises as fs } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

export async function serve(root) {
  const failing = new Set();
  const served = new Map(); // path -> bytes sent
  const requested = new Set(); // paths
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requested.add(path);
    // A page of this origin to leave a page for.
    if (path === '/blank.html' && !failing.has(path)) {
      response.writeHead(200, { 'Content-Type': types['.html'] }).end('<!doctype html><title>blank</title>\n');
      return;
    }
    const file = join(root, path);
    let stat;
    try {
      stat = file.startsWith(root) && !failing.has(path) ? await fs.stat(file) : null;
    } catch {
      stat = null;
    }
    if (!stat?.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Length': stat.size,
      // Fetched afresh each time, as a new build needs; not no-store, which would keep the
      // page out of the browsers' back-forward cache.
      'Cache-Control': 'no-cache',
    });
    served.set(path, (served.get(path) ?? 0) + stat.size);
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    url: (path) => `http://127.0.0.1:${server.address().port}/${path}`,
    // e.g. fail('/springchain.wasm'): that file is answered with 404 until the function
    // returned is called.
    fail: (path) => {
      failing.add(path);
      return () => failing.delete(path);
    },
    served,
    requested,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      }),
  };
}
