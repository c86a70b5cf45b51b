-- The local test backend's database: the sign-in state of the stand-in, the
-- synced tables with their row rules, and the account deletion procedure.
-- Applied once to a fresh cluster by scripts/backend.sh.

-- Roles. The stand-in logs in as "authenticator" and acts, per request, as
-- "anon" (publishable key only), "authenticated" (a user's access token) or
-- "auth_service" (the sign-in interface's own bookkeeping).
CREATE ROLE anon NOLOGIN;
CREATE ROLE authenticated NOLOGIN;
CREATE ROLE auth_service NOLOGIN;
CREATE ROLE authenticator LOGIN NOINHERIT;
GRANT anon, authenticated, auth_service TO authenticator;

REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO anon, authenticated;

-- Sign-in state.
CREATE SCHEMA auth;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, auth_service;

CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email text NOT NULL UNIQUE,
  full_name text NOT NULL,
  provider text NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

-- One started sign-in: from /authorize until its code is exchanged.
-- Codes are kept as SHA-256 digests only.
CREATE TABLE auth.flow_states (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  provider text NOT NULL,
  code_challenge text NOT NULL,
  redirect_to text NOT NULL,
  user_id uuid REFERENCES auth.users ON DELETE CASCADE,
  code_digest text UNIQUE,
  code_issued_at timestamptz,
  used_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  ended_at timestamptz
);

-- Refresh tokens rotate: each use replaces the token, and the replaced one is
-- still honoured for a short grace period (a client retrying a lost answer).
CREATE TABLE auth.refresh_tokens (
  token_digest text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  rotated_at timestamptz
);

-- Test knobs set through /__test/ (token lifetime, row cap).
CREATE TABLE auth.stand_in_settings (
  name text PRIMARY KEY,
  value integer NOT NULL
);

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA auth TO auth_service;

-- The caller's user id, from the claims of the request's access token.
CREATE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE
AS $$ SELECT nullif(current_setting('request.jwt.claims', true)::jsonb ->> 'sub', '')::uuid $$;

-- Synced data.
CREATE TABLE public.sync_entities (
  user_id text NOT NULL,
  semester_id text NOT NULL,
  feature text NOT NULL,
  entity_id text NOT NULL,
  payload jsonb,
  device_id text,
  updated_at timestamptz,
  sequence bigint NOT NULL,
  CONSTRAINT sync_entities_key UNIQUE (user_id, semester_id, feature, entity_id)
);
CREATE INDEX sync_entities_user_sequence ON public.sync_entities (user_id, sequence);

CREATE TABLE public.user_sync_watermark (
  user_id text PRIMARY KEY,
  max_sequence bigint NOT NULL
);

-- The previous version's cloud copies; only deleted by the program.
CREATE TABLE public.backups (
  id bigserial PRIMARY KEY,
  user_id text NOT NULL,
  data jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- Per-user sequence counters, out of the clients' reach.
CREATE SCHEMA sync_private;
CREATE TABLE sync_private.sequence_counters (
  user_id text PRIMARY KEY,
  last_sequence bigint NOT NULL
);

-- Every insert or update of a row takes the next number of its user's counter.
-- The counter row stays locked until the transaction ends, so one user's writes
-- commit in sequence order and a reader that has seen sequence n never misses a
-- smaller one committed later. A dropped duplicate (ON CONFLICT DO NOTHING)
-- also passes here and uses a number up: sequences rise but may have gaps.
CREATE FUNCTION sync_private.next_sequence() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog
AS $$
BEGIN
  INSERT INTO sync_private.sequence_counters AS c (user_id, last_sequence)
  VALUES (NEW.user_id, 1)
  ON CONFLICT (user_id) DO UPDATE SET last_sequence = c.last_sequence + 1
  RETURNING c.last_sequence INTO NEW.sequence;
  RETURN NEW;
END
$$;

-- After the write, so only rows actually written move the watermark.
CREATE FUNCTION sync_private.raise_watermark() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog
AS $$
BEGIN
  INSERT INTO public.user_sync_watermark AS w (user_id, max_sequence)
  VALUES (NEW.user_id, NEW.sequence)
  ON CONFLICT (user_id) DO UPDATE SET max_sequence = greatest(w.max_sequence, EXCLUDED.max_sequence);
  RETURN NULL;
END
$$;

CREATE TRIGGER sync_entities_sequence BEFORE INSERT OR UPDATE ON public.sync_entities
  FOR EACH ROW EXECUTE FUNCTION sync_private.next_sequence();
CREATE TRIGGER sync_entities_watermark AFTER INSERT OR UPDATE ON public.sync_entities
  FOR EACH ROW EXECUTE FUNCTION sync_private.raise_watermark();

-- Row rules: a user reaches only rows carrying their own id. No delete right on
-- sync_entities: a deletion is a tombstone row (payload null).
ALTER TABLE public.sync_entities ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_sync_watermark ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.backups ENABLE ROW LEVEL SECURITY;

CREATE POLICY own_rows ON public.sync_entities FOR ALL TO authenticated
  USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
CREATE POLICY own_rows ON public.user_sync_watermark FOR SELECT TO authenticated
  USING (user_id = auth.uid()::text);
CREATE POLICY own_rows ON public.backups FOR ALL TO authenticated
  USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);

GRANT SELECT, INSERT, UPDATE ON public.sync_entities TO authenticated;
GRANT SELECT ON public.user_sync_watermark TO authenticated;
GRANT SELECT, DELETE ON public.backups TO authenticated;

-- Deletes the calling user's account and every row of theirs; no one else's.
CREATE FUNCTION public.delete_own_user() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog
AS $$
DECLARE
  caller uuid := auth.uid();
BEGIN
  IF caller IS NULL THEN
    RAISE EXCEPTION 'not signed in' USING ERRCODE = '42501';
  END IF;
  DELETE FROM public.sync_entities WHERE user_id = caller::text;
  DELETE FROM public.user_sync_watermark WHERE user_id = caller::text;
  DELETE FROM public.backups WHERE user_id = caller::text;
  DELETE FROM sync_private.sequence_counters WHERE user_id = caller::text;
  DELETE FROM auth.users WHERE id = caller;
END
$$;
REVOKE EXECUTE ON FUNCTION public.delete_own_user() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.delete_own_user() TO authenticated;

-- The stand-in reads its test knobs as itself.
GRANT USAGE ON SCHEMA auth TO authenticator;
GRANT SELECT, INSERT, UPDATE, DELETE ON auth.stand_in_settings TO authenticator;

-- The test hooks seed and count a user's old backups, which no client may write.
CREATE FUNCTION auth.stand_in_add_backups(owner text, how_many integer) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog
AS $$ INSERT INTO public.backups (user_id, data) SELECT owner, '{}'::jsonb FROM generate_series(1, how_many) $$;
CREATE FUNCTION auth.stand_in_count_backups(owner text) RETURNS bigint
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog
AS $$ SELECT count(*) FROM public.backups WHERE user_id = owner $$;
REVOKE EXECUTE ON FUNCTION auth.stand_in_add_backups(text, integer), auth.stand_in_count_backups(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.stand_in_add_backups(text, integer), auth.stand_in_count_backups(text) TO authenticator;
