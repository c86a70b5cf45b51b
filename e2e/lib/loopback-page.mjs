// A page of another origin for tests: a plain HTTP server on 127.0.0.1 that
// answers every request with the same HTML and counts the requests.
//
//   const foreign = await serveLoopbackPage('<!doctype html><title>ajena</title>');
//   foreign.url         // "http://127.0.0.1:<port>/"
//   foreign.requests    // how many requests it has answered
//   await foreign.close()
import { createServer } from 'node:http';

export async function serveLoopbackPage(html) {
  let requests = 0;
  const server = createServer((_, response) => {
    requests += 1;
    response.setHeader('Content-Type', 'text/html; charset=utf-8');
    response.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    get requests() {
      return requests;
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}
