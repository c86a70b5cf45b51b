// The table interface (/rest/v1), only as far as the program's client uses it:
//   GET    /<table>?select=..&<col>=eq.<v>|gt.<v>&order=<col>.asc|desc&limit=n
//   PATCH  /<table>?<filters>&select=..            body: one object
//   POST   /<table>?on_conflict=a,b&columns=..&select=..  body: object or array
//   DELETE /<table>?<filters>
//   POST   /rpc/delete_own_user
// Headers: Prefer return=representation, resolution=ignore-duplicates|merge-duplicates;
// Accept application/vnd.pgrst.object+json (exactly one row, else 406 PGRST116).
// Identifiers come only from the fixed table below; every value is a bound parameter.
// Each request is one transaction under SET LOCAL ROLE with the token's claims, so
// the database's row rules decide what a caller may see and change.

const TABLES = {
  sync_entities: {
    user_id: 'text',
    semester_id: 'text',
    feature: 'text',
    entity_id: 'text',
    payload: 'jsonb',
    device_id: 'text',
    updated_at: 'timestamptz',
    sequence: 'bigint',
  },
  user_sync_watermark: { user_id: 'text', max_sequence: 'bigint' },
  backups: { id: 'bigint', user_id: 'text', data: 'jsonb', created_at: 'timestamptz' },
};
const PROCEDURES = new Set(['delete_own_user']);
const FILTER_OPERATORS = { eq: '=', gt: '>' };
const RESERVED_PARAMS = new Set(['select', 'order', 'limit', 'on_conflict', 'columns']);

export class RestError extends Error {
  constructor(status, code, message, details = null, hint = null) {
    super(message);
    this.status = status;
    this.body = { code, details, hint, message };
  }
}

const quote = (name) => `"${name}"`;

function columnsOf(table, list, what) {
  const columns = TABLES[table];
  for (const name of list) {
    if (!Object.hasOwn(columns, name)) {
      throw new RestError(400, 'PGRST204', `Could not find the '${name}' column of '${table}' (${what})`);
    }
  }
  return list;
}

function selectList(table, select) {
  if (select === null || select === '*') return Object.keys(TABLES[table]);
  return columnsOf(table, select.split(',').map((s) => s.trim()), 'select');
}

function whereClause(table, params, values) {
  const parts = [];
  for (const [name, raw] of params) {
    if (RESERVED_PARAMS.has(name)) continue;
    columnsOf(table, [name], 'filter');
    const dot = raw.indexOf('.');
    const operator = FILTER_OPERATORS[raw.slice(0, dot)];
    if (dot < 0 || !operator) throw new RestError(400, 'PGRST100', `unsupported filter "${raw.slice(0, 20)}"`);
    values.push(raw.slice(dot + 1));
    parts.push(`${quote(name)} ${operator} $${values.length}::${TABLES[table][name]}`);
  }
  return parts.length ? ` WHERE ${parts.join(' AND ')}` : '';
}

function orderClause(table, order) {
  if (order === null) return '';
  const terms = order.split(',').map((term) => {
    const [name, direction = 'asc'] = term.split('.');
    columnsOf(table, [name], 'order');
    if (direction !== 'asc' && direction !== 'desc') throw new RestError(400, 'PGRST100', 'bad order direction');
    return `${quote(name)} ${direction.toUpperCase()}`;
  });
  return ` ORDER BY ${terms.join(', ')}`;
}

function limitOf(limit, rowCap) {
  let n = rowCap ?? null;
  if (limit !== null) {
    if (!/^\d+$/.test(limit)) throw new RestError(400, 'PGRST100', 'bad limit');
    n = n === null ? Number(limit) : Math.min(n, Number(limit));
  }
  return n;
}

function preferences(header) {
  const prefs = new Set();
  for (const part of (header ?? '').split(',')) if (part.trim()) prefs.add(part.trim());
  return prefs;
}

const aggregate = (inner) => `SELECT coalesce(json_agg(r), '[]'::json) AS rows FROM (${inner}) r`;

// The statement for one request and its bound values; rows come back as one JSON array.
function statementFor(method, table, url, body, prefs, rowCap) {
  const params = [...url.searchParams];
  const get = (name) => url.searchParams.get(name);
  const values = [];
  const returning = prefs.has('return=representation');
  const selected = selectList(table, get('select')).map(quote).join(', ');

  if (method === 'GET') {
    const limit = limitOf(get('limit'), rowCap);
    const where = whereClause(table, params, values);
    const tail = limit === null ? '' : ` LIMIT ${limit}`;
    return { text: aggregate(`SELECT ${selected} FROM public.${table}${where}${orderClause(table, get('order'))}${tail}`), values };
  }
  if (method === 'PATCH') {
    if (body === null || typeof body !== 'object' || Array.isArray(body)) throw new RestError(400, 'PGRST102', 'body must be one object');
    const names = columnsOf(table, Object.keys(body), 'body');
    if (names.length === 0) throw new RestError(400, 'PGRST102', 'empty body');
    values.push(JSON.stringify(body));
    const record = `jsonb_to_record($1::jsonb) AS x(${names.map((n) => `${quote(n)} ${TABLES[table][n]}`).join(', ')})`;
    const where = whereClause(table, params, values);
    const set = `(${names.map(quote).join(', ')}) = (SELECT ${names.map((n) => `x.${quote(n)}`).join(', ')} FROM ${record})`;
    const update = `UPDATE public.${table} SET ${set}${where}`;
    return { text: returning ? `WITH w AS (${update} RETURNING ${selected}) ${aggregate('SELECT * FROM w')}` : update, values };
  }
  if (method === 'POST') {
    const rows = Array.isArray(body) ? body : [body];
    if (rows.some((row) => row === null || typeof row !== 'object' || Array.isArray(row))) {
      throw new RestError(400, 'PGRST102', 'body must be an object or an array of objects');
    }
    if (rows.length === 0) return { text: aggregate('SELECT 1 WHERE false'), values };
    const listed = get('columns');
    const names = columnsOf(
      table,
      listed !== null ? listed.split(',').map((c) => c.trim().replace(/^"|"$/g, '')) : [...new Set(rows.flatMap(Object.keys))],
      'columns',
    );
    values.push(JSON.stringify(rows));
    const definitions = names.map((n) => `${quote(n)} ${TABLES[table][n]}`).join(', ');
    // Rows are inserted, and so returned, in the body's order.
    const source = `SELECT ${names.map(quote).join(', ')} FROM ROWS FROM (jsonb_to_recordset($1::jsonb) AS (${definitions})) WITH ORDINALITY AS x(${names
      .map(quote)
      .join(', ')}, ord) ORDER BY ord`;
    let conflict = '';
    const target = get('on_conflict');
    if (target !== null) {
      const keys = columnsOf(table, target.split(','), 'on_conflict');
      if (prefs.has('resolution=ignore-duplicates')) {
        conflict = ` ON CONFLICT (${keys.map(quote).join(', ')}) DO NOTHING`;
      } else if (prefs.has('resolution=merge-duplicates')) {
        const updates = names.filter((n) => !keys.includes(n)).map((n) => `${quote(n)} = EXCLUDED.${quote(n)}`);
        conflict = ` ON CONFLICT (${keys.map(quote).join(', ')}) ${updates.length ? `DO UPDATE SET ${updates.join(', ')}` : 'DO NOTHING'}`;
      }
    }
    const insert = `INSERT INTO public.${table} (${names.map(quote).join(', ')}) ${source}${conflict}`;
    return { text: returning ? `WITH w AS (${insert} RETURNING ${selected}) ${aggregate('SELECT * FROM w')}` : insert, values };
  }
  if (method === 'DELETE') {
    const where = whereClause(table, params, values);
    const del = `DELETE FROM public.${table}${where}`;
    return { text: returning ? `WITH w AS (${del} RETURNING ${selected}) ${aggregate('SELECT * FROM w')}` : del, values };
  }
  throw new RestError(405, 'PGRST117', `unsupported method ${method}`);
}

// PostgreSQL error -> PostgREST-style status.
function fromDatabaseError(error, role) {
  const body = (status) => new RestError(status, error.code, error.message, error.detail ?? null, error.hint ?? null);
  if (error.code === '42501') return body(role === 'anon' ? 401 : 403);
  if (error.code === '23505' || error.code === '23503') return body(409);
  return body(400);
}

/**
 * Answers one table request. `caller` is { role, claims } from the request's token.
 * Returns { status, body } with body a JSON-able value or null (no content).
 */
export async function handleRest(pool, { method, path, url, headers, body, caller, rowCap }) {
  const prefs = preferences(headers.prefer);
  const single = (headers.accept ?? '').startsWith('application/vnd.pgrst.object+json');
  const client = await pool.connect();
  try {
    await client.query('BEGIN');
    await client.query(`SET LOCAL ROLE ${caller.role === 'authenticated' ? 'authenticated' : 'anon'}`);
    await client.query("SELECT set_config('request.jwt.claims', $1, true)", [JSON.stringify(caller.claims ?? {})]);
    let rows = null;
    let status;
    if (path.startsWith('/rpc/')) {
      const name = path.slice('/rpc/'.length);
      if (method !== 'POST' || !PROCEDURES.has(name)) throw new RestError(404, 'PGRST202', `Could not find the function public.${name}`);
      await client.query(`SELECT public.${name}()`);
      status = 204;
    } else {
      const table = path.slice(1);
      if (!Object.hasOwn(TABLES, table)) throw new RestError(404, '42P01', `relation "public.${table}" does not exist`);
      const statement = statementFor(method, table, url, body, prefs, method === 'GET' ? rowCap : null);
      const result = await client.query(statement);
      rows = result.rows[0]?.rows ?? null;
      status = method === 'POST' ? 201 : rows === null ? 204 : 200;
      if (method === 'GET') status = 200;
    }
    if (single && rows !== null && rows.length !== 1) {
      throw new RestError(
        406,
        'PGRST116',
        'JSON object requested, multiple (or no) rows returned',
        `The result contains ${rows.length} rows`,
      );
    }
    await client.query('COMMIT');
    if (rows === null) return { status: status === 201 ? 201 : 204, body: null };
    return { status, body: single ? rows[0] : rows };
  } catch (error) {
    await client.query('ROLLBACK').catch(() => {});
    if (error instanceof RestError) throw error;
    if (typeof error.code === 'string' && error.severity) throw fromDatabaseError(error, caller.role);
    throw error;
  } finally {
    client.release();
  }
}
