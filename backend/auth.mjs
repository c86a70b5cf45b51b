// The sign-in interface (/auth/v1), the authorization-code flow with PKCE:
//   GET  /authorize?provider=&redirect_to=&code_challenge=&code_challenge_method=s256
//        -> 302 to the provider page of this flow
//   GET  /provider/<flow>   a page with e-mail and name, "Continuar" and "Cancelar"
//   POST /provider/<flow>   -> 302 to redirect_to with ?code=, or ?error=access_denied
//   POST /token?grant_type=pkce           {auth_code, code_verifier} -> session
//   POST /token?grant_type=refresh_token  {refresh_token} -> session (rotated)
//   GET  /user      the access token's user
//   POST /logout?scope=global|local|others
// State lives in the database (schema auth), so it survives a restart of this server.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';
import { jwtVerify, SignJWT } from 'jose';

export const PROVIDERS = ['github', 'google', 'discord'];
const CODE_LIFETIME_SECONDS = 300;
const DEFAULT_REFRESH_REUSE_SECONDS = 10;
export const DEFAULT_TOKEN_LIFETIME_SECONDS = 3600;

export class AuthError extends Error {
  constructor(status, errorCode, message) {
    super(message);
    this.status = status;
    this.body = { code: status, error_code: errorCode, msg: message };
  }
}

const digest = (text) => createHash('sha256').update(text, 'utf8').digest('hex');
const base64url = (buffer) => buffer.toString('base64url');
const sameText = (a, b) => a.length === b.length && timingSafeEqual(Buffer.from(a), Buffer.from(b));

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

function userJson(row) {
  return {
    id: row.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: row.email,
    app_metadata: { provider: row.provider, providers: [row.provider] },
    user_metadata: { email: row.email, full_name: row.full_name, name: row.full_name },
    created_at: row.created_at.toISOString(),
    updated_at: row.updated_at.toISOString(),
  };
}

export class SignIn {
  /** `secret`: the key the access tokens are signed with; `allowedRedirects`: exact callback addresses. */
  constructor(pool, { secret, allowedRedirects, settings }) {
    this.pool = pool;
    this.key = new TextEncoder().encode(secret);
    this.allowedRedirects = new Set(allowedRedirects);
    this.settings = settings;
  }

  async transaction(work) {
    const client = await this.pool.connect();
    try {
      await client.query('BEGIN');
      await client.query('SET LOCAL ROLE auth_service');
      const result = await work(client);
      await client.query('COMMIT');
      return result;
    } catch (error) {
      await client.query('ROLLBACK').catch(() => {});
      throw error;
    } finally {
      client.release();
    }
  }

  /** The claims of a valid access token, or null. */
  async verify(token) {
    try {
      const { payload } = await jwtVerify(token, this.key, { algorithms: ['HS256'], audience: 'authenticated' });
      return payload;
    } catch {
      return null;
    }
  }

  /** Whether the account a token names still exists (it goes with `delete_own_user`). */
  async userExists(userId) {
    if (!/^[0-9a-f-]{36}$/.test(String(userId))) return false;
    const { rows } = await this.transaction((db) => db.query('SELECT 1 FROM auth.users WHERE id = $1', [userId]));
    return rows.length > 0;
  }

  async authorize(url) {
    const q = url.searchParams;
    const provider = q.get('provider');
    if (!PROVIDERS.includes(provider)) throw new AuthError(400, 'validation_failed', 'Unsupported provider');
    const redirectTo = q.get('redirect_to');
    if (!this.allowedRedirects.has(redirectTo)) throw new AuthError(400, 'validation_failed', 'redirect_to is not allowed');
    if ((q.get('code_challenge_method') ?? '').toLowerCase() !== 's256') {
      throw new AuthError(400, 'validation_failed', 'Unsupported code challenge method');
    }
    const challenge = q.get('code_challenge') ?? '';
    if (!/^[A-Za-z0-9_-]{43}$/.test(challenge)) throw new AuthError(400, 'validation_failed', 'Invalid code challenge');
    const flow = await this.transaction(async (db) => {
      const { rows } = await db.query(
        'INSERT INTO auth.flow_states (provider, code_challenge, redirect_to) VALUES ($1, $2, $3) RETURNING id',
        [provider, challenge, redirectTo],
      );
      return rows[0].id;
    });
    return `/auth/v1/provider/${flow}`;
  }

  async openFlow(db, flowId) {
    if (!/^[0-9a-f-]{36}$/.test(flowId)) return null;
    const { rows } = await db.query(
      `SELECT * FROM auth.flow_states WHERE id = $1 AND code_digest IS NULL AND used_at IS NULL
         AND created_at > now() - make_interval(secs => $2) FOR UPDATE`,
      [flowId, CODE_LIFETIME_SECONDS],
    );
    return rows[0] ?? null;
  }

  async providerPage(flowId) {
    const flow = await this.transaction((db) => this.openFlow(db, flowId));
    if (!flow) throw new AuthError(404, 'flow_state_not_found', 'Sign-in not found or already finished');
    const name = flow.provider[0].toUpperCase() + flow.provider.slice(1);
    return `<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>${escapeHtml(name)}</title></head>
<body>
<h1>Iniciar sesión con ${escapeHtml(name)}</h1>
<form method="post">
<label>Correo <input name="email" type="email" required></label>
<label>Nombre <input name="name" type="text"></label>
<button type="submit" name="action" value="continue">Continuar</button>
<button type="submit" name="action" value="cancel" formnovalidate>Cancelar</button>
</form>
</body></html>`;
  }

  /** The provider page's answer: the callback address with a code, or with access_denied. */
  async providerAnswer(flowId, form) {
    return this.transaction(async (db) => {
      const flow = await this.openFlow(db, flowId);
      if (!flow) throw new AuthError(404, 'flow_state_not_found', 'Sign-in not found or already finished');
      const callback = new URL(flow.redirect_to);
      if (form.get('action') !== 'continue') {
        await db.query('UPDATE auth.flow_states SET used_at = now() WHERE id = $1', [flow.id]);
        callback.searchParams.set('error', 'access_denied');
        callback.searchParams.set('error_description', 'The user cancelled the sign-in');
        return callback.toString();
      }
      const email = (form.get('email') ?? '').trim().toLowerCase();
      if (!/^[^@\s]+@[^@\s]+$/.test(email)) throw new AuthError(400, 'validation_failed', 'A valid e-mail is needed');
      const name = (form.get('name') ?? '').trim();
      // A known e-mail is the same user; the provider of this sign-in becomes theirs.
      const { rows } = await db.query(
        `INSERT INTO auth.users (email, full_name, provider) VALUES ($1, $2, $3)
         ON CONFLICT (email) DO UPDATE SET full_name = CASE WHEN EXCLUDED.full_name = '' THEN auth.users.full_name
           ELSE EXCLUDED.full_name END, provider = EXCLUDED.provider, updated_at = now()
         RETURNING id`,
        [email, name, flow.provider],
      );
      const code = base64url(randomBytes(32));
      await db.query(
        'UPDATE auth.flow_states SET user_id = $2, code_digest = $3, code_issued_at = now() WHERE id = $1',
        [flow.id, rows[0].id, digest(code)],
      );
      callback.searchParams.set('code', code);
      return callback.toString();
    });
  }

  async newSession(db, userId, sessionId = null) {
    if (sessionId === null) {
      const { rows } = await db.query('INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id', [userId]);
      sessionId = rows[0].id;
    }
    const refreshToken = base64url(randomBytes(24));
    await db.query('INSERT INTO auth.refresh_tokens (token_digest, session_id) VALUES ($1, $2)', [digest(refreshToken), sessionId]);
    const { rows: users } = await db.query('SELECT * FROM auth.users WHERE id = $1', [userId]);
    const lifetime = (await this.settings.get('token_lifetime_seconds')) ?? DEFAULT_TOKEN_LIFETIME_SECONDS;
    const issuedAt = Math.floor(Date.now() / 1000);
    const accessToken = await new SignJWT({ role: 'authenticated', email: users[0].email, session_id: sessionId })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setSubject(userId)
      .setAudience('authenticated')
      .setIssuedAt(issuedAt)
      .setExpirationTime(issuedAt + lifetime)
      .sign(this.key);
    return {
      access_token: accessToken,
      token_type: 'bearer',
      expires_in: lifetime,
      expires_at: issuedAt + lifetime,
      refresh_token: refreshToken,
      user: userJson(users[0]),
    };
  }

  async token(url, body) {
    const grant = url.searchParams.get('grant_type');
    if (grant === 'pkce') return this.exchange(body);
    if (grant === 'refresh_token') return this.refresh(body);
    throw new AuthError(400, 'unsupported_grant_type', 'Unsupported grant type');
  }

  async exchange(body) {
    const code = typeof body?.auth_code === 'string' ? body.auth_code : '';
    const verifier = typeof body?.code_verifier === 'string' ? body.code_verifier : '';
    if (!code || !verifier) throw new AuthError(400, 'validation_failed', 'auth_code and code_verifier are required');
    const outcome = await this.transaction(async (db) => {
      const { rows } = await db.query('SELECT * FROM auth.flow_states WHERE code_digest = $1 FOR UPDATE', [digest(code)]);
      const flow = rows[0];
      if (!flow || flow.used_at !== null) return new AuthError(404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
      // Single use: any attempt spends the code.
      await db.query('UPDATE auth.flow_states SET used_at = now() WHERE id = $1', [flow.id]);
      if (Date.now() - flow.code_issued_at.getTime() > CODE_LIFETIME_SECONDS * 1000) {
        return new AuthError(400, 'flow_state_expired', 'Flow state has expired');
      }
      const challenge = base64url(createHash('sha256').update(verifier, 'utf8').digest());
      if (!sameText(challenge, flow.code_challenge)) return new AuthError(400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
      return this.newSession(db, flow.user_id);
    });
    if (outcome instanceof AuthError) throw outcome;
    return outcome;
  }

  async refresh(body) {
    const token = typeof body?.refresh_token === 'string' ? body.refresh_token : '';
    const outcome = await this.transaction(async (db) => {
      const { rows } = await db.query(
        `SELECT t.*, s.user_id, s.ended_at FROM auth.refresh_tokens t JOIN auth.sessions s ON s.id = t.session_id
         WHERE t.token_digest = $1 FOR UPDATE OF t`,
        [digest(token)],
      );
      const row = rows[0];
      if (!row || row.ended_at !== null) return new AuthError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
      const reuseSeconds = (await this.settings.get('refresh_reuse_seconds')) ?? DEFAULT_REFRESH_REUSE_SECONDS;
      if (row.rotated_at !== null && Date.now() - row.rotated_at.getTime() > reuseSeconds * 1000) {
        // A replaced token used again long after: treat the session as stolen.
        await db.query('UPDATE auth.sessions SET ended_at = now() WHERE id = $1', [row.session_id]);
        return new AuthError(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
      }
      if (row.rotated_at === null) {
        await db.query('UPDATE auth.refresh_tokens SET rotated_at = now() WHERE token_digest = $1', [row.token_digest]);
      }
      return this.newSession(db, row.user_id, row.session_id);
    });
    if (outcome instanceof AuthError) throw outcome;
    return outcome;
  }

  /** The live session of an access token: { claims, user } or an AuthError. */
  async sessionOf(authorization) {
    const token = /^Bearer (.+)$/.exec(authorization ?? '')?.[1];
    const claims = token ? await this.verify(token) : null;
    if (!claims) throw new AuthError(401, 'bad_jwt', 'invalid JWT');
    // As the hosted service: an account deleted since the token was issued is named as such.
    if (!(await this.userExists(claims.sub))) throw new AuthError(403, 'user_not_found', 'User from sub claim in JWT does not exist');
    return this.transaction(async (db) => {
      const { rows } = await db.query(
        `SELECT u.* FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id
         WHERE s.id = $1 AND s.user_id = $2 AND s.ended_at IS NULL`,
        [claims.session_id, claims.sub],
      );
      if (!rows[0]) throw new AuthError(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
      return { claims, user: userJson(rows[0]) };
    });
  }

  async user(authorization) {
    return (await this.sessionOf(authorization)).user;
  }

  async logout(url, authorization) {
    const { claims } = await this.sessionOf(authorization);
    const scope = url.searchParams.get('scope') ?? 'global';
    const where = { global: 'user_id = $1 AND $2::uuid IS NOT NULL', local: 'user_id = $1 AND id = $2', others: 'user_id = $1 AND id <> $2' }[scope];
    if (!where) throw new AuthError(400, 'validation_failed', 'Unsupported scope');
    await this.transaction((db) =>
      db.query(`UPDATE auth.sessions SET ended_at = now() WHERE ended_at IS NULL AND ${where}`, [claims.sub, claims.session_id]),
    );
  }
}
