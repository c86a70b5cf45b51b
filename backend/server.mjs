// Local stand-in of the hosted backend for tests: the table interface under
// /rest/v1 (rest.mjs) and the sign-in interface under /auth/v1 (auth.mjs), over
// the PostgreSQL database of schema.sql. Started by scripts/backend.sh, which
// passes everything in the environment:
//   DATABASE_URL       the database, as the role "authenticator"
//   PORT, HOST         where to listen (127.0.0.1)
//   API_KEY            the publishable key every request must carry in `apikey`
//   JWT_SECRET         signs the access tokens
//   ALLOWED_REDIRECTS  comma-separated callback addresses /authorize accepts
//   ALLOWED_ORIGINS    comma-separated page origins answered with CORS headers
// Test hooks under /__test/ (key required, but health):
//   GET  /__test/health            {ok: true}
//   GET  /__test/requests          request counts by "METHOD /route"; DELETE resets them
//   PUT  /__test/settings          {tokenLifetimeSeconds?, rowCap?, refreshReuseSeconds?} (null restores the default)
//   GET  /__test/settings
//   POST /__test/backups           {userId, count}: adds that many old-backup rows for the user
//   GET  /__test/backups?user_id=  {count} of the user's old-backup rows
//   PUT  /__test/fault             {route, pass, status}: after `pass` more requests of the route
//                                  ("METHOD /path") go through, the next one is answered with
//                                  `status` (an error), once; {} removes it
//   GET  /__test/fault             {fault}: the one still waiting, or null once it was answered
// No request is logged: addresses and bodies carry codes and tokens.
import { createServer } from 'node:http';
import pg from 'pg';

import { AuthError, SignIn } from './auth.mjs';
import { handleRest, RestError } from './rest.mjs';

const env = process.env;
const required = (name) => {
  if (!env[name]) throw new Error(`${name} is not set`);
  return env[name];
};
const apiKey = required('API_KEY');
const pool = new pg.Pool({ connectionString: required('DATABASE_URL'), max: 20 });
const allowedOrigins = new Set((env.ALLOWED_ORIGINS ?? 'app://localhost').split(',').filter(Boolean));

const settings = {
  names: { tokenLifetimeSeconds: 'token_lifetime_seconds', rowCap: 'row_cap', refreshReuseSeconds: 'refresh_reuse_seconds' },
  async get(name) {
    const { rows } = await pool.query('SELECT value FROM auth.stand_in_settings WHERE name = $1', [name]);
    return rows[0]?.value ?? null;
  },
  async all() {
    const out = {};
    for (const [key, name] of Object.entries(this.names)) out[key] = await this.get(name);
    return out;
  },
  async put(changes) {
    for (const [key, name] of Object.entries(this.names)) {
      if (!(key in changes)) continue;
      const value = changes[key];
      if (value === null) await pool.query('DELETE FROM auth.stand_in_settings WHERE name = $1', [name]);
      else if (Number.isInteger(value) && value > 0) {
        await pool.query(
          'INSERT INTO auth.stand_in_settings (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = $2',
          [name, value],
        );
      } else throw new RestError(400, 'PGRST100', `${key} must be a positive integer or null`);
    }
  },
};

const signIn = new SignIn(pool, {
  secret: required('JWT_SECRET'),
  allowedRedirects: (env.ALLOWED_REDIRECTS ?? 'zelbora://auth-callback').split(',').filter(Boolean),
  settings,
});

const requestCounts = new Map();
/** One injected failure: { route, pass, status }, or null. */
let fault = null;

function takeFault(counted) {
  if (!fault || counted.split('?')[0] !== fault.route) return null;
  if (fault.pass > 0) {
    fault.pass -= 1;
    return null;
  }
  const { status } = fault;
  fault = null;
  return { status, body: { code: 'PGRST000', message: 'injected failure', details: null, hint: null } };
}

function corsHeaders(origin) {
  if (!origin || !allowedOrigins.has(origin)) return {};
  return {
    'access-control-allow-origin': origin,
    'access-control-allow-methods': 'GET, POST, PATCH, PUT, DELETE, OPTIONS',
    'access-control-allow-headers':
      'authorization, apikey, content-type, accept, accept-profile, content-profile, prefer, x-client-info, x-supabase-api-version, x-retry-count',
    'access-control-expose-headers': 'content-range, x-supabase-api-version',
    'access-control-max-age': '600',
    vary: 'Origin',
  };
}

/**
 * Larger bodies are refused before they are read whole. The rest of a refused body is
 * drained unkept (closing at once would reset the connection before the client reads 413).
 */
const MAX_BODY_BYTES = 4 * 1024 * 1024;
const tooLarge = () => new RestError(413, 'PGRST413', `Request body over ${MAX_BODY_BYTES} bytes`);

function readBody(request) {
  if (Number(request.headers['content-length'] ?? 0) > MAX_BODY_BYTES) return Promise.reject(tooLarge());
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        // Not destroyed: the answer still has to reach the client.
        chunks.length = 0;
        reject(tooLarge());
      } else chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
  });
}

function parseJson(text) {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    throw new RestError(400, 'PGRST102', 'Empty or invalid json');
  }
}

// The route a request counts under: ids in paths folded; the grant type and the
// sign-out scope kept (neither is secret).
function routeOf(method, url) {
  const path = url.pathname.replace(/\/provider\/[^/]+$/, '/provider/:flow');
  const kept = ['grant_type', 'scope'].filter((name) => url.searchParams.has(name));
  const query = kept.map((name) => `${name}=${url.searchParams.get(name)}`).join('&');
  return `${method} ${path}${query ? `?${query}` : ''}`;
}

const keyOf = (request) => request.headers.apikey ?? null;

// Who a table request acts as: a valid user token, else the key itself (anon).
async function callerOf(request) {
  const token = /^Bearer (.+)$/.exec(request.headers.authorization ?? '')?.[1];
  if (!token || token === apiKey) return { role: 'anon', claims: { role: 'anon' } };
  const claims = await signIn.verify(token);
  if (!claims) throw new RestError(401, 'PGRST301', 'JWT could not be verified');
  // A token outlives its account: after `delete_own_user` it must not write rows for the gone id.
  if (!(await signIn.userExists(claims.sub))) throw new RestError(401, 'PGRST301', 'JWT names a user that does not exist');
  return { role: 'authenticated', claims };
}

async function route(request, url) {
  const method = request.method;
  const path = url.pathname;
  const noKey = () => new RestError(401, 'PGRST000', 'No valid API key found in request', null, 'Send the apikey header');

  if (path === '/__test/health') return { status: 200, body: { ok: true } };
  // The browser opens these two without any key.
  if (method === 'GET' && path === '/auth/v1/authorize') {
    return { status: 302, headers: { location: await signIn.authorize(url) } };
  }
  const providerFlow = /^\/auth\/v1\/provider\/([^/]+)$/.exec(path)?.[1];
  if (providerFlow !== undefined) {
    if (method === 'GET') return { status: 200, html: await signIn.providerPage(providerFlow) };
    if (method === 'POST') {
      const form = new URLSearchParams(await readBody(request));
      return { status: 302, headers: { location: await signIn.providerAnswer(providerFlow, form) } };
    }
  }

  if (keyOf(request) !== apiKey) throw noKey();

  if (path.startsWith('/__test/')) {
    if (path === '/__test/requests' && method === 'GET') return { status: 200, body: Object.fromEntries(requestCounts) };
    if (path === '/__test/requests' && method === 'DELETE') {
      requestCounts.clear();
      return { status: 204 };
    }
    if (path === '/__test/settings' && method === 'GET') return { status: 200, body: await settings.all() };
    if (path === '/__test/settings' && method === 'PUT') {
      await settings.put(parseJson(await readBody(request)) ?? {});
      return { status: 200, body: await settings.all() };
    }
    if (path === '/__test/fault' && method === 'GET') return { status: 200, body: { fault } };
    if (path === '/__test/fault' && method === 'PUT') {
      const { route: faultRoute, pass = 0, status = 503 } = parseJson(await readBody(request)) ?? {};
      if (faultRoute === undefined) fault = null;
      else if (typeof faultRoute !== 'string' || !Number.isInteger(pass) || pass < 0 || !Number.isInteger(status) || status < 400 || status > 599) {
        throw new RestError(400, 'PGRST100', 'route must be text, pass a count and status an error status');
      } else fault = { route: faultRoute, pass, status };
      return { status: 204 };
    }
    if (path === '/__test/backups' && method === 'POST') {
      const { userId, count } = parseJson(await readBody(request)) ?? {};
      if (typeof userId !== 'string' || !Number.isInteger(count) || count < 1) {
        throw new RestError(400, 'PGRST100', 'userId must be text and count a positive integer');
      }
      await pool.query('SELECT auth.stand_in_add_backups($1, $2)', [userId, count]);
      return { status: 204 };
    }
    if (path === '/__test/backups' && method === 'GET') {
      const { rows } = await pool.query('SELECT auth.stand_in_count_backups($1) AS count', [url.searchParams.get('user_id') ?? '']);
      return { status: 200, body: { count: Number(rows[0].count) } };
    }
  }
  if (path === '/auth/v1/token' && method === 'POST') {
    return { status: 200, body: await signIn.token(url, parseJson(await readBody(request))) };
  }
  if (path === '/auth/v1/user' && method === 'GET') return { status: 200, body: await signIn.user(request.headers.authorization) };
  if (path === '/auth/v1/logout' && method === 'POST') {
    await signIn.logout(url, request.headers.authorization);
    return { status: 204 };
  }
  if (path.startsWith('/rest/v1/')) {
    const body = method === 'GET' ? null : parseJson(await readBody(request));
    return handleRest(pool, {
      method,
      path: path.slice('/rest/v1'.length),
      url,
      headers: request.headers,
      body,
      caller: await callerOf(request),
      rowCap: await settings.get('row_cap'),
    });
  }
  throw new RestError(404, 'PGRST125', 'Not found');
}

const server = createServer(async (request, response) => {
  const url = new URL(request.url, 'http://stand-in');
  const cors = corsHeaders(request.headers.origin);
  if (request.method === 'OPTIONS') {
    response.writeHead(204, cors).end();
    return;
  }
  const counted = routeOf(request.method, url);
  if (!url.pathname.startsWith('/__test/')) requestCounts.set(counted, (requestCounts.get(counted) ?? 0) + 1);
  let answer = takeFault(counted);
  try {
    answer ??= await route(request, url);
  } catch (error) {
    if (error instanceof RestError || error instanceof AuthError) answer = { status: error.status, body: error.body };
    else {
      console.error(`stand-in: ${counted} failed: ${error.message}`);
      answer = { status: 500, body: { code: 'XX000', message: 'internal error', details: null, hint: null } };
    }
  }
  const headers = { ...cors, ...answer.headers };
  if (answer.html !== undefined) {
    response.writeHead(answer.status, { ...headers, 'content-type': 'text/html; charset=utf-8' }).end(answer.html);
  } else if (answer.body === undefined || answer.body === null) {
    response.writeHead(answer.status, headers).end();
  } else {
    response.writeHead(answer.status, { ...headers, 'content-type': 'application/json; charset=utf-8' }).end(JSON.stringify(answer.body));
  }
});

server.listen(Number(env.PORT ?? 54321), env.HOST ?? '127.0.0.1', () => {
  console.log(`stand-in listening on ${env.HOST ?? '127.0.0.1'}:${env.PORT ?? 54321}`);
});

const shutdown = () => {
  server.close(() => pool.end().then(() => process.exit(0)));
  server.closeAllConnections();
};
process.on('SIGTERM', shutdown);
process.on('SIGINT', shutdown);
